#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/surface.h"

namespace nagiroo {
namespace {

constexpr std::uint32_t kPatterns[] = {0x000000, 0xFFFFFF, 0x123456, 0xA5A5A5,
                                       0x5A0FF0, 0x800001, 0x00FF00};

std::uint32_t expected(Rop rop, std::uint32_t s, std::uint32_t d) {
  switch (rop) {
    case Rop::SRCCOPY:
      return s;
    case Rop::SRCERASE:
      return s & ~d & 0xFFFFFFu;
    case Rop::SRCINVERT:
      return s ^ d;
  }
  return 0;
}

TEST(BlitRops, EachOperationCombinesEveryBitOnXrgb) {
  for (Rop rop : {Rop::SRCCOPY, Rop::SRCERASE, Rop::SRCINVERT}) {
    for (std::uint32_t s : kPatterns) {
      for (std::uint32_t d : kPatterns) {
        Surface src(1, 1, s);
        Surface dst(1, 1, d);
        EXPECT_TRUE(blit(dst, 0, 0, 1, 1, src, 0, 0, rop));
        EXPECT_EQ(dst.pixel(0, 0), expected(rop, s, d))
            << std::hex << "rop " << static_cast<std::uint32_t>(rop) << " s " << s << " d " << d;
        EXPECT_EQ(dst.pixel(0, 0) & 0xFF000000u, 0u) << "top byte must stay zero";
      }
    }
  }
}

TEST(BlitRops, GdiCodes) {
  EXPECT_EQ(static_cast<std::uint32_t>(Rop::SRCCOPY), 0x00CC0020u);
  EXPECT_EQ(static_cast<std::uint32_t>(Rop::SRCERASE), 0x00440328u);
  EXPECT_EQ(static_cast<std::uint32_t>(Rop::SRCINVERT), 0x00660046u);
}

TEST(BlitRops, ErasePairDrawsImageWhereMaskBlackAndKeepsDestinationWhereWhite) {
  // The masked pair the sprites use, over a whole row of backgrounds.
  Surface dst(static_cast<int>(std::size(kPatterns)), 2);
  for (int x = 0; x < dst.width(); ++x) {
    dst.set_pixel(x, 0, kPatterns[x]);
    dst.set_pixel(x, 1, kPatterns[x]);
  }
  Surface mask(dst.width(), 2, kWhite);
  Surface image(dst.width(), 2, kWhite);
  for (int x = 0; x < dst.width(); ++x) {
    mask.set_pixel(x, 1, kBlack);
    image.set_pixel(x, 1, 0x3C3C3C);
  }
  blit(dst, 0, 0, dst.width(), 2, mask, 0, 0, Rop::SRCERASE);
  blit(dst, 0, 0, dst.width(), 2, image, 0, 0, Rop::SRCINVERT);
  for (int x = 0; x < dst.width(); ++x) {
    EXPECT_EQ(dst.pixel(x, 0), kPatterns[x]) << x;
    EXPECT_EQ(dst.pixel(x, 1), 0x3C3C3Cu) << x;
  }
}

// Destination pixel (x, y) of a clipped transfer, straight from the definition: each source
// pixel (sx + i, sy + j) lands on (x + i, y + j) when that lies inside the destination.
Surface reference_blit(const Surface& dst, int x, int y, int w, int h, const Surface& src, int sx,
                       int sy, Rop rop) {
  Surface out = dst;
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      const int dx = x + i, dy = y + j;
      if (dx < 0 || dy < 0 || dx >= dst.width() || dy >= dst.height()) continue;
      out.set_pixel(dx, dy, expected(rop, src.pixel(sx + i, sy + j), dst.pixel(dx, dy)));
    }
  }
  return out;
}

struct ClipCase {
  const char* name;
  int x, y, w, h;
  bool anything_drawn;
};

class BlitClipping : public ::testing::TestWithParam<ClipCase> {};

TEST_P(BlitClipping, WritesOnlyInsideTheDestinationAndNeverWraps) {
  const ClipCase& c = GetParam();
  // Destination 13 x 9 with a distinct value everywhere; source 40 x 30 of other values.
  Surface dst(13, 9);
  for (int y = 0; y < dst.height(); ++y)
    for (int x = 0; x < dst.width(); ++x)
      dst.set_pixel(x, y, 0x100000u + static_cast<std::uint32_t>(y * 256 + x));
  Surface src(40, 30);
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x)
      src.set_pixel(x, y, 0x800000u + static_cast<std::uint32_t>(y * 256 + x));
  for (Rop rop : {Rop::SRCCOPY, Rop::SRCERASE, Rop::SRCINVERT}) {
    Surface d = dst;
    const Surface want = reference_blit(dst, c.x, c.y, c.w, c.h, src, 10, 10, rop);
    const bool reported = blit(d, c.x, c.y, c.w, c.h, src, 10, 10, rop);
    EXPECT_EQ(d, want) << c.name;
    EXPECT_EQ(d.width(), 13);
    EXPECT_EQ(d.height(), 9);
    EXPECT_EQ(reported, c.anything_drawn) << c.name;
    if (!c.anything_drawn) {
      EXPECT_EQ(d, dst) << c.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rectangles, BlitClipping,
    ::testing::Values(
        ClipCase{"inside", 2, 3, 5, 4, true}, ClipCase{"whole surface", 0, 0, 13, 9, true},
        ClipCase{"negative x", -3, 2, 6, 3, true}, ClipCase{"negative y", 4, -2, 3, 5, true},
        ClipCase{"negative x and y", -5, -6, 8, 8, true},
        ClipCase{"over the right edge", 10, 1, 8, 3, true},
        ClipCase{"over the bottom edge", 1, 7, 4, 6, true},
        ClipCase{"over the bottom right corner", 11, 8, 20, 20, true},
        ClipCase{"over every edge", -4, -3, 25, 18, true},
        ClipCase{"last column only", 12, 0, 9, 9, true},
        ClipCase{"wholly left", -6, 2, 6, 3, false}, ClipCase{"wholly right", 13, 2, 5, 3, false},
        ClipCase{"wholly above", 2, -4, 5, 4, false}, ClipCase{"wholly below", 2, 9, 5, 4, false},
        ClipCase{"far outside", -20000, 20000, 30, 30, false},
        ClipCase{"empty width", 2, 2, 0, 3, false},
        ClipCase{"negative height", 2, 2, 3, -1, false}),
    [](const auto& param_info) {
      std::string n = param_info.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

TEST(BlitClipping, SpriteLargerThanTheSurfaceOverEachEdge) {
  const Surface sprite(100, 100, 0x445566);
  for (auto [x, y] : std::vector<std::pair<int, int>>{
           {-95, 5}, {15, 5}, {5, -95}, {5, 15}, {-95, -95}, {15, 15}, {-40, -40}, {-200, 0}}) {
    Surface dst(20, 20, 0x010203);
    blit(dst, x, y, 100, 100, sprite, 0, 0, Rop::SRCCOPY);
    for (int dy = 0; dy < 20; ++dy) {
      for (int dx = 0; dx < 20; ++dx) {
        const bool covered = dx >= x && dx < x + 100 && dy >= y && dy < y + 100;
        ASSERT_EQ(dst.pixel(dx, dy), covered ? 0x445566u : 0x010203u)
            << "sprite at " << x << "," << y << " pixel " << dx << "," << dy;
      }
    }
  }
}

TEST(BlitSource, ARectangleLeavingTheSourceDoesNotReadOutsideIt) {
  Surface src(4, 4, 0x222222);
  Surface dst(10, 10, 0x777777);
  blit(dst, 0, 0, 10, 10, src, 2, 2, Rop::SRCCOPY);
  EXPECT_EQ(dst.pixel(0, 0), 0x222222u);
  EXPECT_EQ(dst.pixel(1, 1), 0x222222u);
  // Pixels whose source lies outside are either skipped or copied from inside; never garbage.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      const auto p = dst.pixel(x, y);
      EXPECT_TRUE(p == 0x222222u || p == 0x777777u) << x << "," << y;
    }
}

TEST(SurfaceBasics, SizeFillAndResetKeepTheTopByteZero) {
  Surface s(3, 2, 0xFF123456);
  EXPECT_EQ(s.pixel(0, 0), 0x123456u);
  EXPECT_EQ(s.width(), 3);
  EXPECT_EQ(s.height(), 2);
  s.set_pixel(2, 1, 0xFFFFFFFF);
  EXPECT_EQ(s.pixel(2, 1), 0xFFFFFFu);
  s.reset(5, 4);
  EXPECT_EQ(s.width(), 5);
  EXPECT_EQ(s.height(), 4);
  for (auto p : s.pixels()) EXPECT_EQ(p, kBlack);
}

}  // namespace
}  // namespace nagiroo
