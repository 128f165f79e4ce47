/*
 * Checks compose_preview pixel by pixel against a second, plainer drawing of the same picture,
 * which stacks desktop, black trail and bear according to the mode. The parameterised test
 * compares whole surfaces over several modes and sizes. The spot tests name single pixels by hand,
 * so a mistake shared by both drawings can still show.
 */
#include "engine/preview_picture.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "engine_fixtures.h"

namespace nagiroo {
namespace {

using test::cell_points;
using test::desktop_colour;
using test::sprite_colour;

// Left edges of the eight trail stamps, 10 pixels apart. All are drawn in black, so their order
// does not matter.
constexpr int kTrailX[] = {10, 0, -10, -20, -30, -40, -50, 20};

// The still picture built up from its description: background, trail, bear.
Surface expected_preview(std::int16_t mode, int w, int h) {
  const bool desktop = mode == 1 || mode == 2;
  Surface s(w, h);
  if (desktop)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) s.set_pixel(x, y, desktop_colour(x, y));
  const auto points = cell_points(100);
  const auto put = [&](int x, int y, std::uint32_t c) {
    // Clipping is done per pixel, so stamps left of the picture and sizes smaller than the bear
    // just drop points.
    if (x >= 0 && y >= 0 && x < w && y < h) s.set_pixel(x, y, c);
  };
  if (mode == 2)
    for (int tx : kTrailX)
      for (const auto& p : points) put(tx + p.x, 10 + p.y, kBlack);
  // Any other mode gets no bear: 3 and -1 leave the surface black.
  if (mode == 0 || mode == 1 || mode == 2)
    for (std::size_t i = 0; i < points.size(); ++i)
      put(25 + points[i].x, 10 + points[i].y,
          sprite_colour(SheetId::rider, 0, static_cast<int>(i)));
  return s;
}

struct PreviewCase {
  std::int16_t mode;
  int w, h;
};

class Preview : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(Preview, MatchesTheTableOfModes) {
  const PreviewCase& c = GetParam();
  test::FakeScreen screen(300, 200);  // larger than the preview; its corner shows unscaled
  const Surface got = compose_preview(c.mode, c.w, c.h, test::shared_test_sheets(), screen);
  ASSERT_EQ(got.width(), c.w);
  ASSERT_EQ(got.height(), c.h);
  EXPECT_EQ(got, expected_preview(c.mode, c.w, c.h));
}

// The bear's cell ends at 25 + 100 by 10 + 100, so 125x110 just holds it and one pixel less cuts
// it. At 24x9 neither trail nor bear reaches the picture.
INSTANTIATE_TEST_SUITE_P(
    Modes, Preview,
    ::testing::Values(PreviewCase{0, 152, 112}, PreviewCase{1, 152, 112}, PreviewCase{2, 152, 112},
                      PreviewCase{3, 152, 112}, PreviewCase{-1, 152, 112}, PreviewCase{0, 125, 110},
                      PreviewCase{2, 125, 110}, PreviewCase{1, 124, 110}, PreviewCase{2, 125, 109},
                      PreviewCase{2, 90, 70}, PreviewCase{1, 1, 1}, PreviewCase{2, 24, 9}),
    [](const auto& param_info) {
      // A test name may hold no minus sign, so -1 is spelt minus1.
      const int mode = param_info.param.mode;
      return "mode" + (mode < 0 ? "minus" + std::to_string(-mode) : std::to_string(mode)) + "_" +
             std::to_string(param_info.param.w) + "x" + std::to_string(param_info.param.h);
    });

TEST(PreviewSpots, TrailIsABlackBandFromTheLeftEdgeToTheBear) {
  test::FakeScreen screen(300, 200);
  const Surface p = compose_preview(2, 152, 112, test::shared_test_sheets(), screen);
  // The cell's opaque pixel at (60, 50) under each of the eight stamps, then the bear's own.
  for (int x = 10; x <= 80; x += 10) EXPECT_EQ(p.pixel(x, 60), kBlack) << x;
  EXPECT_EQ(p.pixel(85, 60), sprite_colour(SheetId::rider, 0, 3));
  EXPECT_EQ(p.pixel(15, 60), desktop_colour(15, 60));
  EXPECT_EQ(p.pixel(25, 10), sprite_colour(SheetId::rider, 0, 0));
  EXPECT_EQ(p.pixel(30, 13), kWhite);
  EXPECT_EQ(p.pixel(124, 109), sprite_colour(SheetId::rider, 0, 5));
  EXPECT_EQ(p.pixel(151, 111), desktop_colour(151, 111)) << "the screen is not scaled";
}

TEST(PreviewSpots, ASmallHostCutsTheBearOffWithoutWrapping) {
  test::FakeScreen screen(300, 200);
  const Surface narrow = compose_preview(0, 124, 110, test::shared_test_sheets(), screen);
  EXPECT_EQ(narrow.pixel(85, 60), sprite_colour(SheetId::rider, 0, 3));
  // The bear's (99, 50) lands at x 124, one past the edge. Unclipped, index 60 * 124 + 124 would
  // be (0, 61).
  EXPECT_EQ(narrow.pixel(0, 61), kBlack) << "(124, 60) must not wrap to the next row";
  const Surface low = compose_preview(0, 125, 109, test::shared_test_sheets(), screen);
  EXPECT_EQ(low.pixel(124, 60), sprite_colour(SheetId::rider, 0, 4));
  for (auto p : low.pixels()) EXPECT_NE(p, sprite_colour(SheetId::rider, 0, 5));
}

}  // namespace
}  // namespace nagiroo
