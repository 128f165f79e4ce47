// Shared by the pipeline tests: noisy sheets, a patterned screen and one show on its own.
#pragma once

#include <cstdint>

#include "engine/frame_pipeline.h"
#include "engine/random_source.h"

namespace nagiroo::pipeline_test {

// Sheets of noise: a mask of scattered opaque pixels and an image that follows the colour
// convention (white where the mask is white), with some opaque white and black too.
SpriteSheets noise_sheets() {
  SpriteSheets sheets;
  std::uint64_t state = 7;
  for (const SheetPicture& picture : kSheetPictures) {
    sheets.pictures[static_cast<std::size_t>(picture.slot)] =
        Surface(picture.width, picture.height, kWhite);
  }
  const int pairs[4][2] = {{kRiderMask, kRiderImage},
                           {kWipeoutRMask, kWipeoutRImage},
                           {kWipeoutLMask, kWipeoutLImage},
                           {kWalkerMask, kWalkerImage}};
  for (const auto& pair : pairs) {
    Surface& mask = sheets.pictures[static_cast<std::size_t>(pair[0])];
    Surface& image = sheets.pictures[static_cast<std::size_t>(pair[1])];
    for (int y = 0; y < mask.height(); ++y) {
      for (int x = 0; x < mask.width(); ++x) {
        const double r = splitmix64_uniform(state);
        if (r < 0.45) {
          mask.set_pixel(x, y, kBlack);
          const std::uint32_t colour = r < 0.05  ? kWhite
                                       : r < 0.1 ? kBlack
                                                 : static_cast<std::uint32_t>(r * 0xFFFFFF);
          image.set_pixel(x, y, colour);
        }
      }
    }
  }
  stack_frames(sheets);
  return sheets;
}

class PatternedScreen final : public ScreenCapture {
 public:
  void capture_screen(Surface& into) override {
    for (int y = 0; y < into.height(); ++y) {
      for (int x = 0; x < into.width(); ++x) {
        into.set_pixel(x, y,
                       (static_cast<std::uint32_t>(x) * 2654435761u) ^
                           (static_cast<std::uint32_t>(y) * 40503u));
      }
    }
  }
};

class RecordingWindow final : public FrameSink {
 public:
  void present(const Surface& frame, const Rect& changed_rect) override {
    last = &frame;
    changed = changed_rect;
    ++frames;
  }
  const Surface* last = nullptr;
  Rect changed;
  int frames = 0;
};

// The screen modes 1 and 2 capture: a given picture.
class PictureScreen final : public ScreenCapture {
 public:
  explicit PictureScreen(const Surface& picture) : picture_(picture) {}
  void capture_screen(Surface& into) override {
    blit(into, into.bounds(), picture_, {0, 0}, Rop::SRCCOPY);
  }

 private:
  const Surface& picture_;
};

// One show on a width x height screen (in screen pixels) at `scale`.
template <typename Screen = PatternedScreen>
struct Session {
  template <typename... ScreenArgs>
  Session(int width, int height, std::int16_t mode, std::uint64_t seed, Pipeline pipeline,
          const SpriteSheets& sheets, int scale, ScreenArgs&&... screen_args)
      : random(seed),
        screen(std::forward<ScreenArgs>(screen_args)...),
        show(m, sheets, random, screen, window) {
    show.background_mode = mode;
    show.pipeline = pipeline;
    if (scale == 1) {
      m.scr_w = static_cast<std::int16_t>(width);
      m.scr_h = static_cast<std::int16_t>(height);
      show.size_buffers();
    } else {
      show.size_screen(width, height, scale);
    }
  }
  void tick() { next_frame(show); }

  SceneRecord m;
  SeededRandom random;
  Screen screen;
  RecordingWindow window;
  Show show;
};

}  // namespace nagiroo::pipeline_test
