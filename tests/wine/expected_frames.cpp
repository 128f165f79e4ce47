#include "expected_frames.h"

#include "assets/embedded_assets.h"
#include "engine/frame_pipeline.h"
#include "engine/preview_picture.h"
#include "engine/random_source.h"
#include "engine/scene_record.h"

namespace nagiroo::wine_test {
namespace {

class DesktopCopy final : public ScreenCapture {
 public:
  explicit DesktopCopy(const Surface& desktop) : desktop_(desktop) {}
  void capture_screen(Surface& into) override {
    blit(into, into.bounds(), desktop_, {0, 0}, Rop::SRCCOPY);
  }

 private:
  // Held by reference, so the surface must outlive this object.
  const Surface& desktop_;
};

class FrameRecorder final : public FrameSink {
 public:
  void present(const Surface& frame, const Rect&) override { last = frame; }
  Surface last;
};

// For frames read straight from the show.
class NoWindow final : public FrameSink {
 public:
  void present(const Surface&, const Rect&) override {}
};

}  // namespace

void for_each_show_frame(std::int16_t background_mode, const Surface& desktop, int count,
                         const std::function<bool(int, const Surface&)>& each) {
  // Loaded on the first call and kept for later ones.
  static const SpriteSheets sheets = load_embedded_sprite_sheets();
  SceneRecord m;
  m.scr_w = static_cast<std::int16_t>(desktop.width());
  m.scr_h = static_cast<std::int16_t>(desktop.height());
  SeededRandom random(1);
  DesktopCopy screen(desktop);
  FrameRecorder window;
  Show show(m, sheets, random, screen, window);
  show.background_mode = background_mode;
  show.pipeline = Pipeline::full;
  show.size_buffers();
  start_show(show);
  for (int tick = 1; tick <= count; ++tick) {
    // start_show has already drawn tick 1, so a count of 3 calls next_frame twice.
    if (tick > 1) {
      next_frame(show);
    }
    // The callback gets a reference to a surface the next tick overwrites; it must copy a frame to
    // keep it.
    if (!each(tick, window.last)) return;
  }
}

Surface first_show_frame(std::int16_t background_mode, const Surface& desktop, int width,
                         int height, int scale) {
  static const SpriteSheets sheets = load_embedded_sprite_sheets();
  SceneRecord m;
  SeededRandom random(1);
  DesktopCopy screen(desktop);
  FrameRecorder window;
  Show show(m, sheets, random, screen, window);
  show.background_mode = background_mode;
  show.size_screen(width, height, scale);
  start_show(show);
  return window.last;
}

std::map<std::uint64_t, int> show_frame_ticks(int width, int height, std::uint64_t seed, int from,
                                              int to) {
  static const SpriteSheets sheets = load_embedded_sprite_sheets();
  SceneRecord m;
  SeededRandom random(seed);
  const Surface no_desktop;
  DesktopCopy screen(no_desktop);
  NoWindow window;
  Show show(m, sheets, random, screen, window);
  show.size_screen(width, height, 1);
  std::map<std::uint64_t, int> ticks;
  start_show(show);
  // Ticks before `from` are still played, because each frame follows from the one before.
  for (int tick = 1; tick <= to; ++tick) {
    if (tick > 1) next_frame(show);
    // A frame shown on several ticks (the bear out of sight) tells no tick: marked -1.
    if (tick >= from) {
      // emplace leaves an existing entry alone and returns it: a hash seen at ticks 7 and 9 is
      // stored as 7, then becomes -1.
      const auto [at, fresh] = ticks.emplace(pixel_hash(show.work), tick);
      if (!fresh) at->second = -1;
    }
  }
  return ticks;
}

Surface expected_preview(std::int16_t background_mode, const Surface& desktop, int width,
                         int height) {
  static const SpriteSheets sheets = load_embedded_sprite_sheets();
  DesktopCopy screen(desktop);
  return compose_preview(background_mode, width, height, sheets, screen);
}

std::uint64_t pixel_hash(const Surface& picture) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a
  for (const std::uint32_t pixel : picture.pixels()) {
    // Mixes in a whole 32-bit pixel per step, not a byte, so the result differs from bytewise
    // FNV-1a.
    hash = (hash ^ pixel) * 0x100000001b3ULL;
  }
  // The size counts too: 2 x 3 and 3 x 2 pictures with the same pixel sequence hash differently.
  return hash ^ (static_cast<std::uint64_t>(picture.width()) << 32) ^
         static_cast<std::uint64_t>(picture.height());
}

long differing_pixels(const Surface& a, const Surface& b) {
  // -1 means the sizes differ, so only 0 is a match.
  if (a.width() != b.width() || a.height() != b.height()) return -1;
  long count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) ++count;
    }
  }
  return count;
}

}  // namespace nagiroo::wine_test
