// Per-tick cost of the damage pipeline beside the full pipeline it must equal, and a memcpy of
// the area the damage pipeline touches as the floor. bench/run prints the ratios.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "assets/embedded_assets.h"
#include "engine/frame_pipeline.h"

namespace nagiroo {
namespace {

const SpriteSheets& sheets() {
  static const SpriteSheets loaded = load_embedded_sprite_sheets();
  return loaded;
}

class Desktop final : public ScreenCapture {
 public:
  void capture_screen(Surface& into) override {
    for (int y = 0; y < into.height(); ++y) {
      for (int x = 0; x < into.width(); ++x) {
        into.set_pixel(x, y, ((x / 64 + y / 64) % 2) != 0 ? 0x3A6EA5u : 0x008080u);
      }
    }
  }
};

// Keeps a persistent image as a window does, copying in what the pipeline says changed.
class PersistentImage final : public FrameSink {
 public:
  void present(const Surface& frame, const Rect& changed) override {
    if (image.width() != frame.width() || image.height() != frame.height()) {
      image.reset(frame.width(), frame.height());
    }
    blit(image, changed, frame, changed.origin(), Rop::SRCCOPY);
    changed_pixels += static_cast<double>(changed.w) * changed.h;
    ++frames;
  }
  Surface image;
  double changed_pixels = 0;
  double frames = 0;
};

struct Session {
  Session(int width, int height, std::int16_t mode, Pipeline pipeline)
      : random(12345), show(m, sheets(), random, desktop, window) {
    m.scr_w = static_cast<std::int16_t>(width);
    m.scr_h = static_cast<std::int16_t>(height);
    show.background_mode = mode;
    show.size_buffers();
    start_show(show);
    // Past the walk-in, into the paddling and riding that make up most of a run. Both
    // pipelines give the same frames, so the quick one gets there.
    for (int i = 0; i < 2000; ++i) tick();
    show.pipeline = pipeline;
    window.changed_pixels = 0;
    window.frames = 0;
  }
  void tick() { next_frame(show); }
  SceneRecord m;
  SeededRandom random;
  Desktop desktop;
  PersistentImage window;
  Show show;
};

void run_ticks(benchmark::State& state, Pipeline pipeline) {
  Session session(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                  static_cast<std::int16_t>(state.range(2)), pipeline);
  for (auto _ : state) {
    session.tick();
    benchmark::ClobberMemory();
  }
  state.counters["changed_px_per_tick"] = session.window.changed_pixels / session.window.frames;
}

void BM_TickFull(benchmark::State& state) {
  run_ticks(state, Pipeline::full);
}
void BM_TickDamage(benchmark::State& state) {
  run_ticks(state, Pipeline::damage);
}

// What the damage pipeline moves per tick at best: the two sprite rectangles, copied once into
// the work buffer and once into the window's image.
void BM_MemcpyChangedArea(benchmark::State& state) {
  const std::size_t bytes = 2 * 2 * 100 * 100 * sizeof(std::uint32_t);
  std::vector<std::uint8_t> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
}

void sizes(benchmark::internal::Benchmark* bench) {
  for (const auto& [w, h] : {std::pair{640, 480}, std::pair{1920, 1080}, std::pair{3840, 2160}}) {
    for (int mode : {0, 2}) bench->Args({w, h, mode});
  }
  bench->ArgNames({"w", "h", "mode"});
}

BENCHMARK(BM_TickFull)->Apply(sizes);
BENCHMARK(BM_TickDamage)->Apply(sizes);
BENCHMARK(BM_MemcpyChangedArea);

}  // namespace
}  // namespace nagiroo

BENCHMARK_MAIN();
