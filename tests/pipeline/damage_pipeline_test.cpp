// The damage pipeline must give the same frames as rebuilding everything every tick, and the
// rectangle it reports must hold every pixel that changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/show.h"

namespace nagiroo {
namespace {

// Sheets of noise: a mask of scattered opaque pixels and an image that follows the colour
// convention (white where the mask is white), with some opaque white and black too.
SpriteSheets noise_sheets() {
  SpriteSheets sheets;
  // The fixed start value makes the noise the same on each run, so a failing tick can be
  // reproduced.
  std::uint64_t state = 7;
  // Each slot gets a picture of its own size filled with white. Slots not named in the pairs below
  // stay blank.
  for (const SheetPicture& picture : kSheetPictures) {
    sheets.pictures[static_cast<std::size_t>(picture.slot)] =
        Surface(picture.width, picture.height, kWhite);
  }
  const int pairs[4][2] = {{kRiderMask, kRiderImage},
                           {kWipeoutRMask, kWipeoutRImage},
                           {kWipeoutLMask, kWipeoutLImage},
                           {kWalkerMask, kWalkerImage}};
  // The loops run over the mask's size and use the same x and y for the image, so each image must
  // be at least as large as its mask.
  for (const auto& pair : pairs) {
    Surface& mask = sheets.pictures[static_cast<std::size_t>(pair[0])];
    Surface& image = sheets.pictures[static_cast<std::size_t>(pair[1])];
    for (int y = 0; y < mask.height(); ++y) {
      for (int x = 0; x < mask.width(); ++x) {
        // One draw decides both sheets: below 0.45 the mask pixel turns black and the image gets a
        // colour, otherwise both stay white. A draw of 0.03 gives white, 0.07 black, and 0.2 about
        // 0x333333.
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
  return sheets;
}

class PatternedScreen final : public ScreenCapture {
 public:
  void capture_screen(Surface& into) override {
    for (int y = 0; y < into.height(); ++y) {
      for (int x = 0; x < into.width(); ++x) {
        // The colour depends on x and y alone, so both sessions capture the same screen. The
        // products are unsigned and may wrap around.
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
    // Only the address is kept, so last is valid no longer than the surface that was presented.
    last = &frame;
    changed = changed_rect;
    ++frames;
  }
  const Surface* last = nullptr;
  Rect changed;
  int frames = 0;
};

struct Session {
  // Members are built in the order they are declared. show comes last because its constructor is
  // handed the other four, which must exist before it and outlive it.
  Session(std::int16_t width, std::int16_t height, std::int16_t mode, std::uint64_t seed,
          Pipeline pipeline, const SpriteSheets& sheets)
      : random(seed), show(m, sheets, random, screen, window) {
    m.scr_w = width;
    m.scr_h = height;
    m.shadow_mode = mode;
    show.pipeline = pipeline;
    show.size_buffers();
  }
  void tick() { next_frame(show); }

  SceneRecord m;
  SeededRandom random;
  PatternedScreen screen;
  RecordingWindow window;
  Show show;
};

// The box around every pixel where two frames differ; empty when they are equal.
Rect difference_box(const Surface& a, const Surface& b) {
  // The box starts inside out, so the first differing pixel sets all four edges. Differences at
  // (3, 5) and (7, 2) give {3, 2, 5, 4}. Both frames must have the same size, since only the first
  // one's is used.
  int x0 = a.width(), y0 = a.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < a.height(); ++y) {
    const std::uint32_t* ra = a.row(y);
    const std::uint32_t* rb = b.row(y);
    for (int x = 0; x < a.width(); ++x) {
      if (ra[x] != rb[x]) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
    }
  }
  if (x1 < 0) return {};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

bool contains(const Rect& outer, const Rect& inner) {
  // An empty inner box fits anywhere, so a tick that changes nothing passes with whatever
  // rectangle was reported. Right and bottom edges are exclusive: {8, 8, 2, 2} fits in {0, 0, 10,
  // 10}, {8, 8, 3, 2} does not.
  return inner.empty() ||
         (inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
          inner.y + inner.h <= outer.y + outer.h);
}

struct SamenessCase {
  std::int16_t width;
  std::int16_t height;
  int ticks;
};

class DamagePipeline : public ::testing::TestWithParam<std::tuple<SamenessCase, std::int16_t>> {};

TEST_P(DamagePipeline, FramesEqualTheFullPipelineAndChangesStayInsideTheReportedRectangle) {
  const auto [size, mode] = GetParam();
  // Built by the first case and shared by the later ones, as the noise is the same for all of
  // them.
  static const SpriteSheets sheets = noise_sheets();
  // Both sessions need the same seed, or their random draws would part. Width and mode set it: 640
  // wide in mode 1 gives 1641.
  const std::uint64_t seed =
      1000u + static_cast<std::uint64_t>(size.width) + static_cast<std::uint64_t>(mode);
  Session reference(size.width, size.height, mode, seed, Pipeline::full, sheets);
  Session damage(size.width, size.height, mode, seed, Pipeline::damage, sheets);

  start_show(reference.show);
  start_show(damage.show);
  ASSERT_EQ(reference.show.work, damage.show.work) << "first frame";
  EXPECT_EQ(damage.window.changed, damage.show.work.bounds()) << "first frame is whole";

  // This is a copy, as work changes with the next tick. The two frames were just found equal, so
  // the reference's serves as the damage session's previous frame too.
  Surface previous = reference.show.work;
  int wipeout_ticks = 0;
  for (int tick = 1; tick <= size.ticks; ++tick) {
    reference.tick();
    damage.tick();
    // The scene is compared before the pixels, so a run whose state has drifted is reported as
    // that and not as a drawing difference.
    ASSERT_EQ(reference.m, damage.m) << "tick " << tick;
    ASSERT_EQ(reference.show.work, damage.show.work) << "tick " << tick;
    ASSERT_EQ(reference.show.background, damage.show.background) << "tick " << tick;
    ASSERT_TRUE(contains(damage.window.changed, difference_box(previous, damage.show.work)))
        << "tick " << tick << ": a pixel changed outside the reported rectangle";
    if (reference.m.scene == Scene::wipeout_right || reference.m.scene == Scene::wipeout_left)
      ++wipeout_ticks;
    previous = reference.show.work;
  }
  // Only the long runs on screens at least 320 wide must meet a wipe-out, here 640x480 and
  // 1280x200. Without this check the comparison could pass without having drawn one.
  if (size.ticks >= 20000 && size.width >= 320) {
    EXPECT_GT(wipeout_ticks, 0) << "the run should pass through a wipe-out";
  }
}

// Gives names such as 640x480_mode0. GoogleTest needs them unique and made of letters, digits and
// underscores.
std::string case_name(const ::testing::TestParamInfo<DamagePipeline::ParamType>& info) {
  const auto& [size, mode] = info.param;
  return std::to_string(size.width) + "x" + std::to_string(size.height) + "_mode" +
         std::to_string(mode);
}

// Five sizes times three shadow modes make fifteen cases.
INSTANTIATE_TEST_SUITE_P(
    Sizes, DamagePipeline,
    ::testing::Combine(::testing::Values(SamenessCase{640, 480, 20000},
                                         SamenessCase{101, 77, 20000}, SamenessCase{60, 40, 20000},
                                         SamenessCase{1, 1, 20000}, SamenessCase{1280, 200, 20000}),
                       ::testing::Values<std::int16_t>(0, 1, 2)),
    case_name);

}  // namespace
}  // namespace nagiroo
