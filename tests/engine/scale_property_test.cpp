// At scale K the show is the scale-1 show enlarged K times: with a desktop that is the
// enlargement of a picture D, every frame equals the enlargement of the frame drawn on the
// small screen with D, every tick from the walk-in through the wipe-outs. Where the screen is
// not a multiple of K, the strip left over shows the background and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/frame_pipeline.h"
#include "pipeline_fixtures.h"

namespace nagiroo {
namespace {

using pipeline_test::noise_sheets;
using Session = pipeline_test::Session<pipeline_test::PictureScreen>;

// A desktop in which neighbouring pixels differ.
Surface desktop(int width, int height, std::uint32_t salt) {
  Surface picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture.set_pixel(x, y,
                        (static_cast<std::uint32_t>(x) * 2654435761u) ^
                            (static_cast<std::uint32_t>(y) * 40503u) ^ salt);
  return picture;
}

// The first pixel where `big` is not `small` enlarged inside the grid, or not `strip` outside
// it; empty when there is none.
std::string first_difference(const Surface& big, const Surface& small, const Surface& strip,
                             int scale) {
  const int grid_w = small.width() * scale;
  const int grid_h = small.height() * scale;
  for (int y = 0; y < big.height(); ++y) {
    const std::uint32_t* row = big.row(y);
    for (int x = 0; x < big.width(); ++x) {
      const bool in_grid = x < grid_w && y < grid_h;
      const std::uint32_t want = in_grid ? small.pixel(x / scale, y / scale) : strip.pixel(x, y);
      if (row[x] != want) {
        return "(" + std::to_string(x) + ", " + std::to_string(y) +
               (in_grid ? ")" : ") in the strip");
      }
    }
  }
  return {};
}

Rect times(const Rect& r, int k) {
  return {r.x * k, r.y * k, r.w * k, r.h * k};
}

struct ScaleCase {
  int width;  // of the small screen
  int height;
  std::uint64_t seed;  // one whose run wipes out within `ticks`
  int ticks;
  int strip_x;  // screen pixels beyond K times the small screen, at most K - 1
  int strip_y;
};

class ScaledShow : public ::testing::TestWithParam<std::tuple<ScaleCase, int, std::int16_t>> {};

TEST_P(ScaledShow, EveryFrameIsTheEnlargedFrameOfTheSmallScreen) {
  const auto [c, scale, mode] = GetParam();
  static const SpriteSheets sheets = noise_sheets();
  const int strip_x = std::min(c.strip_x, scale - 1);
  const int strip_y = std::min(c.strip_y, scale - 1);
  const Surface small_desktop = desktop(c.width, c.height, 0x5A5A5A);
  // The large desktop: the small one enlarged, then the strip in a pattern of its own.
  Surface big_desktop = desktop(c.width * scale + strip_x, c.height * scale + strip_y, 0x0F0F0F);
  blit(big_desktop, {0, 0, c.width * scale, c.height * scale}, enlarged(small_desktop, scale),
       {0, 0}, Rop::SRCCOPY);
  const Surface strip =
      mode == 0 ? Surface(big_desktop.width(), big_desktop.height(), kBlack) : big_desktop;

  Session small(c.width, c.height, mode, c.seed, Pipeline::damage, sheets, 1, small_desktop);
  Session big(big_desktop.width(), big_desktop.height(), mode, c.seed, Pipeline::damage, sheets,
              scale, big_desktop);
  ASSERT_EQ(big.m.scr_w, c.width);
  ASSERT_EQ(big.m.scr_h, c.height);

  bool walked = false;
  bool wiped_out = false;
  for (int tick = 0; tick <= c.ticks; ++tick) {
    if (tick == 0) {
      start_show(small.show);
      start_show(big.show);
    } else {
      small.tick();
      big.tick();
    }
    ASSERT_EQ(big.m, small.m) << "tick " << tick;
    ASSERT_EQ(big.show.last_draw.x, small.show.last_draw.x) << "tick " << tick;
    const std::string where = first_difference(big.show.work, small.show.work, strip, scale);
    ASSERT_EQ(where, "") << "tick " << tick << ": the frames differ first at " << where;
    if (tick > 0) {
      ASSERT_EQ(big.window.changed, times(small.window.changed, scale)) << "tick " << tick;
    }
    walked = walked || small.m.scene == Scene::walk_in;
    wiped_out =
        wiped_out || small.m.scene == Scene::wipeout_right || small.m.scene == Scene::wipeout_left;
  }
  EXPECT_EQ(first_difference(big.show.background, small.show.background, strip, scale), "")
      << "the background at the end";
  EXPECT_TRUE(walked);
  EXPECT_TRUE(wiped_out) << "the case should reach a wipe-out within " << c.ticks << " ticks";
}

std::string case_name(const ::testing::TestParamInfo<ScaledShow::ParamType>& info) {
  const auto& [c, scale, mode] = info.param;
  std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + "_seed" +
                     std::to_string(c.seed) + "_scale" + std::to_string(scale) + "_mode" +
                     std::to_string(mode);
  if (c.strip_x != 0 || c.strip_y != 0) name += "_strip";
  return name;
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScaledShow,
                         ::testing::Combine(::testing::Values(ScaleCase{160, 120, 53, 260, 0, 0},
                                                              ScaleCase{213, 97, 34, 260, 0, 0},
                                                              ScaleCase{100, 80, 33, 780, 1, 2}),
                                            ::testing::Values(2, 3),
                                            ::testing::Values<std::int16_t>(0, 1, 2)),
                         case_name);

}  // namespace
}  // namespace nagiroo
