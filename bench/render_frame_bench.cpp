// render_frame per tick against a plain memcpy of one frame, at three screen sizes, in each
// background mode and with both ways of rebuilding the work buffer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <iostream>
#include <vector>

#include "assets/embedded_assets.h"
#include "engine/frame_pipeline.h"
#include "engine/random_source.h"
#include "engine/scene_record.h"
#include "engine/surface.h"

namespace nagiroo {
namespace {

// Plain sheets of the right sizes, should the built-in ones be unusable; the drawing does the
// same work whatever the pixels are.
SpriteSheets plain_sheets() {
  SpriteSheets sheets;
  const auto paint = [&](int mask, int image, int cell, int frames) {
    sheets.pictures[static_cast<std::size_t>(mask)].reset(cell * frames, cell, kWhite);
    sheets.pictures[static_cast<std::size_t>(image)].reset(cell * frames, cell, kWhite);
    for (int y = 10; y < cell - 10; ++y) {
      for (int x = 0; x < cell * frames; ++x) {
        if (x % cell < 15 || x % cell >= cell - 15) continue;
        sheets.pictures[static_cast<std::size_t>(mask)].set_pixel(x, y, kBlack);
        sheets.pictures[static_cast<std::size_t>(image)].set_pixel(x, y, 0xC04000);
      }
    }
  };
  paint(kRiderMask, kRiderImage, 100, 12);
  paint(kWipeoutRMask, kWipeoutRImage, 100, 15);
  paint(kWipeoutLMask, kWipeoutLImage, 100, 15);
  paint(kWalkerMask, kWalkerImage, 84, 5);
  return sheets;
}

const SpriteSheets& sheets() {
  static const SpriteSheets loaded = [] {
    try {
      return load_embedded_sprite_sheets();
    } catch (const std::exception& error) {
      std::cerr << "built-in sheets unusable (" << error.what() << "); using plain sheets\n";
      return plain_sheets();
    }
  }();
  return loaded;
}

class BusyScreen final : public ScreenCapture {
 public:
  void capture_screen(Surface& into) override {
    for (int y = 0; y < into.height(); ++y) {
      std::uint32_t* row = into.row(y);
      for (int x = 0; x < into.width(); ++x) {
        row[x] = static_cast<std::uint32_t>((x * 13) ^ (y * 7)) & 0xFFFFFF;
      }
    }
  }
};

// The window's persistent image: each presented frame is copied in, as a backend does.
class CopyingWindow final : public FrameSink {
 public:
  void present(const Surface& frame, const Rect& changed) override {
    if (image_.width() != frame.width() || image_.height() != frame.height()) {
      image_.reset(frame.width(), frame.height());
    }
    blit(image_, changed, frame, changed.origin(), Rop::SRCCOPY);
    benchmark::DoNotOptimize(image_.pixels().data());
  }

 private:
  Surface image_;
};

// Copies one width x height frame with memcpy; `ns()` is the fastest copy seen, so that other
// work on the machine disturbs the reference as little as possible.
class MemcpyReference {
 public:
  MemcpyReference(int width, int height)
      : from_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0x123456),
        to_(from_.size(), 0) {}

  void measure(int rounds) {
    for (int round = 0; round < rounds; ++round) {
      const auto start = std::chrono::steady_clock::now();
      std::memcpy(to_.data(), from_.data(), from_.size() * sizeof(std::uint32_t));
      benchmark::ClobberMemory();
      const std::chrono::duration<double, std::nano> took =
          std::chrono::steady_clock::now() - start;
      best_ = std::min(best_, took.count());
    }
    benchmark::DoNotOptimize(to_.data());
  }
  double ns() const { return best_; }

 private:
  std::vector<std::uint32_t> from_;
  std::vector<std::uint32_t> to_;
  double best_ = 1e300;
};

void BM_render_frame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  SceneRecord m;
  m.scr_w = static_cast<std::int16_t>(width);
  m.scr_h = static_cast<std::int16_t>(height);
  SeededRandom random(1);
  BusyScreen screen;
  CopyingWindow window;
  Show show(m, sheets(), random, screen, window);
  show.background_mode = static_cast<std::int16_t>(state.range(2));
  show.pipeline = state.range(3) == 0 ? Pipeline::full : Pipeline::damage;
  show.size_buffers();
  start_show(show);
  MemcpyReference reference(width, height);
  reference.measure(30);

  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    next_frame(show);
  }
  const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
  const double frame_ns = took.count() / static_cast<double>(state.iterations());
  reference.measure(30);
  const double memcpy_ns = reference.ns();
  state.counters["memcpy_us"] = memcpy_ns / 1000.0;
  state.counters["frame_us"] = frame_ns / 1000.0;
  state.counters["x_memcpy"] = frame_ns / memcpy_ns;
  state.SetLabel(state.range(3) == 0 ? "full" : "damage");
}

void screen_sizes(benchmark::internal::Benchmark* b) {
  for (const auto& [w, h] : {std::pair{640, 480}, {1920, 1080}, {3840, 2160}}) {
    for (int pipeline : {0, 1}) {
      for (int mode : {0, 1, 2}) b->Args({w, h, mode, pipeline});
    }
  }
}

BENCHMARK(BM_render_frame)
    ->ArgNames({"w", "h", "mode", "damage"})
    ->Apply(screen_sizes)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace nagiroo

BENCHMARK_MAIN();
