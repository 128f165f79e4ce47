#include <gtest/gtest.h>

#include <cstdint>
#include <string>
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

// A picture in which no two pixels share a colour.
Surface numbered(int width, int height) {
  Surface picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture.set_pixel(x, y, static_cast<std::uint32_t>(0x10000 + y * 977 + x * 13));
  return picture;
}

TEST(Enlarged, EveryPixelBecomesABlock) {
  const Surface picture = numbered(3, 2);
  const Surface big = enlarged(picture, 3);
  ASSERT_EQ(big.width(), 9);
  ASSERT_EQ(big.height(), 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 9; ++x) EXPECT_EQ(big.pixel(x, y), picture.pixel(x / 3, y / 3));
  EXPECT_EQ(enlarged(picture, 1), picture);
}

struct EnlargedCase {
  const char* what;
  int x, y, w, h, sx, sy, scale;
  Rect clip;
};

// Each case is checked against the plain transfer of the enlarged source, whose destination
// pixels are then kept only inside the clip.
class BlitEnlarged : public ::testing::TestWithParam<EnlargedCase> {};

TEST_P(BlitEnlarged, EqualsThePlainTransferOfTheEnlargedSourceInsideTheClip) {
  const EnlargedCase& c = GetParam();
  const Surface src = numbered(12, 9);
  const Surface big_src = enlarged(src, c.scale);
  for (Rop rop : {Rop::SRCCOPY, Rop::SRCERASE, Rop::SRCINVERT}) {
    const Surface before = numbered(31, 23);
    Surface got = before;
    Surface plain = before;
    blit_enlarged(got, c.x, c.y, c.w, c.h, src, c.sx, c.sy, rop, c.scale, c.clip);
    blit(plain, c.x, c.y, c.w * c.scale, c.h * c.scale, big_src, c.sx * c.scale, c.sy * c.scale,
         rop);
    for (int y = 0; y < before.height(); ++y) {
      for (int x = 0; x < before.width(); ++x) {
        const bool inside =
            x >= c.clip.x && x < c.clip.x + c.clip.w && y >= c.clip.y && y < c.clip.y + c.clip.h;
        const std::uint32_t want = inside ? plain.pixel(x, y) : before.pixel(x, y);
        ASSERT_EQ(got.pixel(x, y), want)
            << c.what << ", rop " << static_cast<std::uint32_t>(rop) << " at " << x << "," << y;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlitEnlarged,
    ::testing::Values(
        EnlargedCase{"inside", 3, 2, 4, 3, 1, 2, 2, {0, 0, 31, 23}},
        EnlargedCase{"scale 1 is blit", -2, 5, 7, 4, 3, 1, 1, {0, 0, 31, 23}},
        EnlargedCase{"hanging over the left and top", -5, -4, 6, 5, 0, 0, 3, {0, 0, 31, 23}},
        EnlargedCase{"hanging over the right and bottom", 26, 19, 5, 5, 2, 2, 3, {0, 0, 31, 23}},
        EnlargedCase{"a clip that cuts blocks", 1, 1, 8, 6, 0, 0, 3, {4, 5, 13, 8}},
        EnlargedCase{"a clip that leaves a strip", 0, 0, 12, 9, 0, 0, 2, {0, 0, 20, 16}},
        EnlargedCase{"leaving the source", 2, 2, 10, 10, 6, 4, 2, {0, 0, 31, 23}},
        EnlargedCase{"wholly clipped away", 2, 2, 3, 3, 0, 0, 2, {20, 20, 5, 2}},
        EnlargedCase{"an odd scale far out", -40, -40, 12, 9, 0, 0, 5, {0, 0, 31, 23}}),
    [](const ::testing::TestParamInfo<EnlargedCase>& param_info) {
      std::string name = param_info.param.what;
      for (char& ch : name) {
        if (ch == ' ') ch = '_';
      }
      return name;
    });

}  // namespace
}  // namespace nagiroo
