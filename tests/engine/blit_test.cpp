/*
 * Checks the pixel transfers of the engine's surfaces against slow models written out here pixel
 * by pixel. The plain blit is compared with a per-bit rule and a reference loop that clips by
 * skipping. Once blit is pinned down, it serves in turn as the model: the enlarged transfer must
 * equal a blit of an enlarged source, and the one-pass masked and silhouette drawings must equal
 * an erase blit followed by an invert blit. Most comparisons start both sides from identical
 * pixels and compare whole surfaces, so a stray write outside the expected area fails as well as a
 * wrong colour.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/surface.h"

namespace nagiroo {
namespace {

// Black and white as both source and destination already give all four bit pairs at each of the 24
// bit positions. The mixed values catch an operation that treats the colour channels differently.
constexpr std::uint32_t kPatterns[] = {0x000000, 0xFFFFFF, 0x123456, 0xA5A5A5,
                                       0x5A0FF0, 0x800001, 0x00FF00};

// The model of one pixel that the other tests rely on. With s = 0xFFFFFF and d = 0x123456,
// SRCERASE gives 0xEDCBA9 and SRCINVERT gives the same; with s = 0 they give 0 and d.
std::uint32_t expected(Rop rop, std::uint32_t s, std::uint32_t d) {
  switch (rop) {
    case Rop::SRCCOPY:
      return s;
    case Rop::SRCERASE:
      // Inverting d turns its zero top byte into 0xFF, so the mask keeps the result to 24 bits
      // whatever the top byte of s holds.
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
        EXPECT_TRUE(blit(dst, {0, 0, 1, 1}, src, {0, 0}, rop));
        EXPECT_EQ(dst.pixel(0, 0), expected(rop, s, d))
            << std::hex << "rop " << static_cast<std::uint32_t>(rop) << " s " << s << " d " << d;
        // Checked apart from the colour, so that a failure says at once that the unused byte was
        // disturbed.
        EXPECT_EQ(dst.pixel(0, 0) & 0xFF000000u, 0u) << "top byte must stay zero";
      }
    }
  }
}

TEST(BlitRops, GdiCodes) {
  // The enumerators carry the numeric codes of the Windows GDI raster operations. The failure
  // messages in this suite print a rop as this number.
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
  // Row 0 stays white in both pictures, the transparent case; row 1 gets a black mask and a grey
  // image, the opaque case.
  Surface mask(dst.width(), 2, kWhite);
  Surface image(dst.width(), 2, kWhite);
  for (int x = 0; x < dst.width(); ++x) {
    mask.set_pixel(x, 1, kBlack);
    image.set_pixel(x, 1, 0x3C3C3C);
  }
  // The order matters. Where the mask is white, erasing leaves ~d and inverting with white turns
  // it back into d. Where it is black, erasing leaves 0 and inverting puts the image's 0x3C3C3C
  // there unchanged.
  blit(dst, {0, 0, dst.width(), 2}, mask, {0, 0}, Rop::SRCERASE);
  blit(dst, {0, 0, dst.width(), 2}, image, {0, 0}, Rop::SRCINVERT);
  for (int x = 0; x < dst.width(); ++x) {
    EXPECT_EQ(dst.pixel(x, 0), kPatterns[x]) << x;
    EXPECT_EQ(dst.pixel(x, 1), 0x3C3C3Cu) << x;
  }
}

// Destination pixel (x, y) of a clipped transfer, straight from the definition: each source
// pixel (sx + i, sy + j) lands on (x + i, y + j) when that lies inside the destination.
Surface reference_blit(const Surface& dst, int x, int y, int w, int h, const Surface& src, int sx,
                       int sy, Rop rop) {
  // Colours are read from dst and written to out, so each result is combined from the untouched
  // original pixel.
  Surface out = dst;
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      const int dx = x + i, dy = y + j;
      // Skipping comes before the source is read, and the source position itself is not checked: a
      // caller must choose a rectangle whose visible part lies inside src.
      if (dx < 0 || dy < 0 || dx >= dst.width() || dy >= dst.height()) continue;
      out.set_pixel(dx, dy, expected(rop, src.pixel(sx + i, sy + j), dst.pixel(dx, dy)));
    }
  }
  return out;
}

// A destination rectangle and whether blit should report that it drew. The name also becomes part
// of the test's name, so it must be unique in the list.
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
  // A row takes 256 values, so a pixel spells its own position: (12, 8) holds 0x10080C. The source
  // counts from 0x800000, so no source value equals a destination value, and a pixel that wrapped
  // onto another row shows up.
  for (int y = 0; y < dst.height(); ++y)
    for (int x = 0; x < dst.width(); ++x)
      dst.set_pixel(x, y, 0x100000u + static_cast<std::uint32_t>(y * 256 + x));
  Surface src(40, 30);
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x)
      src.set_pixel(x, y, 0x800000u + static_cast<std::uint32_t>(y * 256 + x));
  for (Rop rop : {Rop::SRCCOPY, Rop::SRCERASE, Rop::SRCINVERT}) {
    // Each operation starts from a fresh copy, since the reference is computed from the unchanged
    // dst.
    Surface d = dst;
    // The source starts at (10, 10), not at its corner, so clipping on the left or top must
    // advance the source by the same amount. At x = -3 the first visible column comes from source
    // column 13.
    const Surface want = reference_blit(dst, c.x, c.y, c.w, c.h, src, 10, 10, rop);
    const bool reported = blit(d, {c.x, c.y, c.w, c.h}, src, {10, 10}, rop);
    EXPECT_EQ(d, want) << c.name;
    EXPECT_EQ(d.width(), 13);
    EXPECT_EQ(d.height(), 9);
    EXPECT_EQ(reported, c.anything_drawn) << c.name;
    if (!c.anything_drawn) {
      EXPECT_EQ(d, dst) << c.name;
    }
  }
}

// The rectangles are half-open, and several cases sit right at that boundary: x = -6 with width 6
// ends just before column 0 and draws nothing, x = 12 draws one column, and x = 13 is the first
// column outside. A zero or negative size must draw nothing.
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
      // GoogleTest accepts only letters, digits and underscores in a parameter's name, so
      // "negative x and y" becomes negative_x_and_y.
      std::string n = param_info.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

// The sprite is five times as wide and high as the surface, so both of its sides can hang over at
// once. At (-40, -40) it reaches to column 59 and covers everything; at (-200, 0) it ends before
// column 0 and must leave the background alone.
TEST(BlitClipping, SpriteLargerThanTheSurfaceOverEachEdge) {
  const Surface sprite(100, 100, 0x445566);
  for (auto [x, y] : std::vector<std::pair<int, int>>{
           {-95, 5}, {15, 5}, {5, -95}, {5, 15}, {-95, -95}, {15, 15}, {-40, -40}, {-200, 0}}) {
    Surface dst(20, 20, 0x010203);
    blit(dst, {x, y, 100, 100}, sprite, {0, 0}, Rop::SRCCOPY);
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
  // From (2, 2) only a 2 x 2 block of the 4 x 4 source is left, so only destination pixels (0, 0)
  // to (1, 1) have a source.
  blit(dst, {0, 0, 10, 10}, src, {2, 2}, Rop::SRCCOPY);
  EXPECT_EQ(dst.pixel(0, 0), 0x222222u);
  EXPECT_EQ(dst.pixel(1, 1), 0x222222u);
  // Pixels whose source lies outside are either skipped or copied from inside; never garbage.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      const auto p = dst.pixel(x, y);
      EXPECT_TRUE(p == 0x222222u || p == 0x777777u) << x << "," << y;
    }
}

// A destination rectangle and the source point that belongs to its top left corner. The point may
// be negative or beyond the source.
struct SourceClipCase {
  const char* what;
  Rect at;
  Point from;
};

// Destination 13 x 9, source 6 x 5.
const SourceClipCase kSourceClipCases[] = {
    {"left of and above the source", {1, 1, 8, 7}, {-3, -2}},
    {"right of and below the source", {0, 0, 10, 8}, {3, 2}},
    {"over every edge of the source", {0, 0, 13, 9}, {-4, -3}},
    {"over the edges of both", {-2, -1, 12, 9}, {-3, -2}},
    {"wholly left of the source", {0, 0, 4, 4}, {-4, 0}},
    {"wholly above the source", {2, 2, 3, 3}, {0, -3}},
    {"wholly below the source", {2, 2, 3, 3}, {0, 5}},
    {"in the destination only where outside the source", {10, 2, 6, 3}, {-3, 0}},
};

TEST(BlitSource, PixelsWhoseSourceLiesOutsideItAreSkipped) {
  Surface src(6, 5);
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x)
      src.set_pixel(x, y, 0x800000u + static_cast<std::uint32_t>(y * 256 + x));
  Surface dst(13, 9);
  for (int y = 0; y < dst.height(); ++y)
    for (int x = 0; x < dst.width(); ++x)
      dst.set_pixel(x, y, 0x100000u + static_cast<std::uint32_t>(y * 256 + x));
  for (const SourceClipCase& c : kSourceClipCases) {
    for (Rop rop : {Rop::SRCCOPY, Rop::SRCERASE, Rop::SRCINVERT}) {
      SCOPED_TRACE(testing::Message() << c.what << ", rop " << static_cast<std::uint32_t>(rop));
      // Straight from the definition: source pixel (from + (i, j)) onto at + (i, j), where both
      // exist.
      Surface want = dst;
      // Becomes true once a pixel passes both range checks, and is then the return value expected
      // of blit.
      bool any = false;
      for (int j = 0; j < c.at.h; ++j) {
        for (int i = 0; i < c.at.w; ++i) {
          // One step (i, j) moves both positions together, so clipping at one side shifts the
          // other. For at (1, 1) and from (-3, -2), the first pixel drawn is i = 3, j = 2: source
          // (0, 0) onto destination (4, 3).
          const int dx = c.at.x + i, dy = c.at.y + j, sx = c.from.x + i, sy = c.from.y + j;
          if (dx < 0 || dy < 0 || dx >= dst.width() || dy >= dst.height()) continue;
          if (sx < 0 || sy < 0 || sx >= src.width() || sy >= src.height()) continue;
          want.set_pixel(dx, dy, expected(rop, src.pixel(sx, sy), dst.pixel(dx, dy)));
          any = true;
        }
      }
      Surface got = dst;
      EXPECT_EQ(blit(got, c.at, src, c.from, rop), any);
      EXPECT_EQ(got, want);
    }
  }
}

TEST(SurfaceBasics, SizeFillAndResetKeepTheTopByteZero) {
  // The fill colour and set_pixel are both given a nonzero top byte, which must be dropped on the
  // way in.
  Surface s(3, 2, 0xFF123456);
  EXPECT_EQ(s.pixel(0, 0), 0x123456u);
  EXPECT_EQ(s.width(), 3);
  EXPECT_EQ(s.height(), 2);
  s.set_pixel(2, 1, 0xFFFFFFFF);
  EXPECT_EQ(s.pixel(2, 1), 0xFFFFFFu);
  // A reset changes the size and leaves black behind, with nothing of the earlier fill.
  s.reset(5, 4);
  EXPECT_EQ(s.width(), 5);
  EXPECT_EQ(s.height(), 4);
  for (auto p : s.pixels()) EXPECT_EQ(p, kBlack);
}

// A picture in which no two pixels share a colour.
Surface numbered(int width, int height) {
  // 977 and 13 have no common factor, so two pixels could share a colour only if their columns lay
  // a multiple of 977 apart, far more than the widths used here.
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
  // Integer division maps a block back to its pixel: at scale 3, (8, 5) belongs to (2, 1).
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 9; ++x) EXPECT_EQ(big.pixel(x, y), picture.pixel(x / 3, y / 3));
  EXPECT_EQ(enlarged(picture, 1), picture);
}

// The place x, y and the clip are in destination pixels, while w, h, sx and sy count source pixels
// before enlarging.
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
    blit_enlarged(got, {c.x, c.y}, src, {c.sx, c.sy, c.w, c.h}, rop, c.scale, c.clip);
    // Only the size and the source position are multiplied by the scale; the place stays as it is.
    // In the first case 4 x 3 pixels from (1, 2) at scale 2 become 8 x 6 pixels from (2, 4), still
    // placed at (3, 2).
    blit(plain, {c.x, c.y, c.w * c.scale, c.h * c.scale}, big_src, {c.sx * c.scale, c.sy * c.scale},
         rop);
    for (int y = 0; y < before.height(); ++y) {
      for (int x = 0; x < before.width(); ++x) {
        const bool inside =
            x >= c.clip.x && x < c.clip.x + c.clip.w && y >= c.clip.y && y < c.clip.y + c.clip.h;
        // Outside the clip the original pixel must survive, so writing too much fails as surely as
        // writing too little.
        const std::uint32_t want = inside ? plain.pixel(x, y) : before.pixel(x, y);
        ASSERT_EQ(got.pixel(x, y), want)
            << c.what << ", rop " << static_cast<std::uint32_t>(rop) << " at " << x << "," << y;
      }
    }
  }
}

// The clip that cuts blocks starts at row 5, inside the block of rows 4 to 6, and ends after
// column 16, the first column of a block. In the last case the first eight source columns fall off
// the left, since -40 + 8 * 5 = 0.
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

// Pixels whose bits are all mixed up, so that every bit of every combination is exercised.
std::uint32_t scrambled(int x, int y, std::uint32_t seed) {
  // Unsigned arithmetic wraps, so the products are well defined. The value depends only on
  // position and seed, which lets a test build the same picture twice.
  std::uint32_t v = seed ^ (static_cast<std::uint32_t>(x) * 0x9E3779B1u) ^
                    (static_cast<std::uint32_t>(y) * 0x85EBCA77u);
  v ^= v >> 15;
  v *= 0x2C1B3C6Du;
  v ^= v >> 12;
  return v;
}

// Going through set_pixel drops the top byte, so these pictures have clean top bytes, unlike the
// memory of ScrambledStore.
Surface scrambled_picture(int width, int height, std::uint32_t seed) {
  Surface picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.set_pixel(x, y, scrambled(x, y, seed));
  return picture;
}

// Memory as a display hands it out: its top bytes need not be zero.
class ScrambledStore final : public PixelStore {
 public:
  // Rows follow one another without a gap. The vector grows only here, so the pointer handed out
  // by pixels() stays valid as long as the store lives.
  ScrambledStore(int width, int height) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pixels_.push_back(scrambled(x, y, 0x5EED));
  }
  std::uint32_t* pixels() override { return pixels_.data(); }

 private:
  std::vector<std::uint32_t> pixels_;
};

// No expected return value is listed: the tests take it from the erase blit.
struct OnePassCase {
  const char* what;
  int x, y, w, h, sx, sy;
};

// Destination 23 x 17, sources 30 x 20.
const OnePassCase kOnePassCases[] = {
    {"inside", 4, 3, 10, 8, 5, 2},
    {"the whole destination", 0, 0, 23, 17, 0, 0},
    {"over the left edge", -6, 2, 10, 9, 0, 0},
    {"over the top edge", 3, -5, 9, 10, 1, 1},
    {"over the right edge", 18, 4, 12, 6, 2, 3},
    {"over the bottom edge", 2, 12, 8, 11, 4, 0},
    {"over every edge", -7, -4, 40, 30, 0, 0},
    {"the last pixel only", 22, 16, 5, 5, 3, 3},
    {"leaving the source right and below", 5, 5, 14, 12, 20, 12},
    {"starting left of the source", 2, 2, 8, 8, -3, -2},
    {"wholly outside the destination", 23, 3, 5, 5, 0, 0},
    {"wholly outside the source", 1, 1, 5, 5, 30, 0},
    {"far outside", -20000, 20000, 40, 40, 0, 0},
    {"empty", 3, 3, 0, 4, 0, 0},
    {"negative height", 3, 3, 4, -2, 0, 0},
};

TEST(OnePassDrawing, MaskedEqualsTheEraseThenInvertBlitsAndClipsTheSameWay) {
  const Surface mask = scrambled_picture(30, 20, 1);
  const Surface image = scrambled_picture(30, 20, 2);
  // With this image the mask has pixels where the image has none. Those are erased but not
  // inverted: drawing the whole destination from (0, 0), columns 17 to 22 end up as mask & ~d.
  const Surface smaller_image = scrambled_picture(17, 11, 3);
  for (const OnePassCase& c : kOnePassCases) {
    for (bool store : {false, true}) {
      for (const Surface* picture : {&image, &smaller_image}) {
        SCOPED_TRACE(testing::Message() << c.what << (store ? ", over a store" : "")
                                        << (picture == &image ? "" : ", smaller image"));
        // Each call builds a new surface, and a new store if one is used, with the same starting
        // pixels. The two ways of drawing therefore do not share memory.
        const auto destination = [&] {
          return store ? Surface(23, 17, std::make_shared<ScrambledStore>(23, 17))
                       : scrambled_picture(23, 17, 4);
        };
        Surface want = destination();
        // The erase pass alone decides the expected return value; what the invert pass reports is
        // ignored.
        const bool want_drawn = blit(want, {c.x, c.y, c.w, c.h}, mask, {c.sx, c.sy}, Rop::SRCERASE);
        blit(want, {c.x, c.y, c.w, c.h}, *picture, {c.sx, c.sy}, Rop::SRCINVERT);
        Surface got = destination();
        EXPECT_EQ(blit_masked(got, {c.x, c.y, c.w, c.h}, mask, *picture, {c.sx, c.sy}), want_drawn);
        ASSERT_EQ(got, want);  // every bit of every pixel, the top byte too
      }
    }
  }
}

TEST(OnePassDrawing, SilhouetteEqualsTheMaskErasedThenInvertedAndClipsTheSameWay) {
  const Surface mask = scrambled_picture(30, 20, 1);
  for (const OnePassCase& c : kOnePassCases) {
    for (bool store : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << (store ? ", over a store" : ""));
      const auto destination = [&] {
        return store ? Surface(23, 17, std::make_shared<ScrambledStore>(23, 17))
                     : scrambled_picture(23, 17, 4);
      };
      Surface want = destination();
      const bool want_drawn = blit(want, {c.x, c.y, c.w, c.h}, mask, {c.sx, c.sy}, Rop::SRCERASE);
      // Using the mask twice gives (m & ~d) ^ m, which is m & d: white keeps the background and
      // black turns it black.
      blit(want, {c.x, c.y, c.w, c.h}, mask, {c.sx, c.sy}, Rop::SRCINVERT);
      Surface got = destination();
      EXPECT_EQ(blit_silhouette(got, {c.x, c.y, c.w, c.h}, mask, {c.sx, c.sy}), want_drawn);
      ASSERT_EQ(got, want);
    }
  }
}

TEST(OnePassDrawing, ASourceThatIsTheDestinationGivesWhatTheTwoBlitsGive) {
  // Overlapping rows of one surface: the second pass reads what the first wrote.
  const Surface start = scrambled_picture(23, 17, 5);
  const Surface other = scrambled_picture(23, 17, 6);
  // The surface is both source and destination. Pixel (5, 4) is the source of (3, 2) and is itself
  // overwritten from (7, 6), so a one-pass version must reproduce the effect of a complete first
  // pass.
  Surface want = start;
  blit(want, {3, 2, 12, 9}, want, {5, 4}, Rop::SRCERASE);
  blit(want, {3, 2, 12, 9}, other, {5, 4}, Rop::SRCINVERT);
  Surface got = start;
  blit_masked(got, {3, 2, 12, 9}, got, other, {5, 4});
  EXPECT_EQ(got, want);

  want = start;
  blit(want, {3, 2, 12, 9}, want, {5, 4}, Rop::SRCERASE);
  // Here the invert pass also reads pixels the erase pass has changed, so the shortcut m & d no
  // longer describes the result where the rectangles overlap.
  blit(want, {3, 2, 12, 9}, want, {5, 4}, Rop::SRCINVERT);
  got = start;
  blit_silhouette(got, {3, 2, 12, 9}, got, {5, 4});
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace nagiroo
