/*
 * Tests the BMP decoder on files built in memory. A layout describes a file, the writer turns it
 * into bytes, and the decoder's result is compared with the function that supplied the pixels.
 * Good files vary depth, row order, header size and colour table. Bad ones are made by bending the
 * layout before writing, by patching finished bytes or by cutting the file short, and each must
 * end in a PictureError.
 */
#include "engine/bmp_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace nagiroo {
namespace {

// Writes BMP files field by field, so each test can bend one field.
struct BmpLayout {
  // The defaults describe a 5 x 3 picture stored bottom row first, but with no palette and no
  // pixel function; a test has to supply what its depth needs.
  int width = 5;
  int height = 3;
  // Written as a negative height, which is how a BMP says that its first row is the top one.
  bool top_down = false;
  int bits = 4;
  // A size above 40 adds zero bytes after the fields, standing in for the longer header versions.
  int header_size = 40;
  std::uint32_t compression = 0;
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB
  std::int32_t colours_used = -1;      // -1: palette.size(); 0 is written as 0
  int gap = 0;                         // bytes between the colour table and the pixels
  // A value of 0 or more replaces only the number in the header; the pixels are still written
  // after the table and the gap.
  std::int64_t pixel_offset = -1;      // -1: right after the table and the gap
  char magic[2] = {'B', 'M'};
  // Palette index (or 0x00RRGGBB for 24 bits) of pixel (x, y), y counted from the top.
  std::uint32_t (*pixel)(int x, int y) = nullptr;
};

// Low byte first, as BMP stores its numbers: 0x1234 becomes 34 12. Higher bits of v are dropped.
void put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  put16(b, v & 0xFFFFu);
  put16(b, v >> 16);
}
// Overwrites four bytes in place, low byte first. They must already exist, so it is used on a file
// that has been written.
void poke32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::vector<std::uint8_t> write_bmp(const BmpLayout& s) {
  std::vector<std::uint8_t> b;
  const std::uint32_t table_bytes = static_cast<std::uint32_t>(s.palette.size() * 4);
  // For 16 colours and the 40-byte header this is 14 + 40 + 64 = 118.
  const std::uint32_t offset = s.pixel_offset >= 0
                                   ? static_cast<std::uint32_t>(s.pixel_offset)
                                   : 14u + static_cast<std::uint32_t>(s.header_size) + table_bytes +
                                         static_cast<std::uint32_t>(s.gap);
  const int w = s.width, h = s.height;
  // Rows are padded to a multiple of four bytes: 5 pixels take 20 bits and 4 bytes at 4 bits each,
  // but 120 bits and 16 bytes at 24 bits each.
  const std::size_t row_bytes =
      (static_cast<std::size_t>(w) * static_cast<std::size_t>(s.bits) + 31) / 32 * 4;
  b.push_back(static_cast<std::uint8_t>(s.magic[0]));
  b.push_back(static_cast<std::uint8_t>(s.magic[1]));
  put32(b, 0);  // file size, patched below
  put32(b, 0);
  put32(b, offset);
  put32(b, static_cast<std::uint32_t>(s.header_size));
  put32(b, static_cast<std::uint32_t>(w));
  put32(b, static_cast<std::uint32_t>(s.top_down ? -h : h));
  put16(b, 1);
  put16(b, static_cast<std::uint32_t>(s.bits));
  put32(b, s.compression);
  put32(b, static_cast<std::uint32_t>(row_bytes * static_cast<std::size_t>(h > 0 ? h : 0)));
  put32(b, 2835);
  put32(b, 2835);
  // Lets a file state 0 while its table is complete, the form in which the depth implies the
  // number of colours.
  put32(b, static_cast<std::uint32_t>(
               s.colours_used >= 0 ? s.colours_used : static_cast<std::int32_t>(s.palette.size())));
  put32(b, 0);
  while (b.size() < 14u + static_cast<std::size_t>(s.header_size)) b.push_back(0);
  for (std::uint32_t c : s.palette) {
    b.push_back(static_cast<std::uint8_t>(c));        // blue
    b.push_back(static_cast<std::uint8_t>(c >> 8));   // green
    b.push_back(static_cast<std::uint8_t>(c >> 16));  // red
    b.push_back(0);
  }
  // Nonzero filler, so that a decoder reading pixels straight after the colour table, without
  // regard to the offset field, gets wrong values.
  for (int i = 0; i < s.gap; ++i) b.push_back(0xEE);
  if (s.pixel != nullptr && w > 0 && h > 0) {
    for (int file_row = 0; file_row < h; ++file_row) {
      // A bottom-up file starts with the last row: with three rows, file row 0 holds y = 2.
      const int y = s.top_down ? file_row : h - 1 - file_row;
      std::vector<std::uint8_t> row(row_bytes, 0);
      for (int x = 0; x < w; ++x) {
        const std::uint32_t v = s.pixel(x, y);
        const auto ux = static_cast<std::size_t>(x);
        switch (s.bits) {
          case 1:
            // The leftmost pixel is the highest bit: x = 9 goes to bit 6 of byte 1.
            row[ux / 8] |= static_cast<std::uint8_t>((v & 1u) << (7 - ux % 8));
            break;
          case 4:
            // The even pixel of a pair takes the high half of the byte: x = 2 and x = 3 share byte
            // 1, high half first.
            row[ux / 2] |= static_cast<std::uint8_t>((v & 15u) << (ux % 2 == 0 ? 4 : 0));
            break;
          case 8:
            row[ux] = static_cast<std::uint8_t>(v);
            break;
          case 24:
            // True colour is stored blue, green, red, the reverse of how 0x00RRGGBB reads.
            row[3 * ux] = static_cast<std::uint8_t>(v);
            row[3 * ux + 1] = static_cast<std::uint8_t>(v >> 8);
            row[3 * ux + 2] = static_cast<std::uint8_t>(v >> 16);
            break;
          // Other depths still get rows of the right length, filled with zeros, so such a file is
          // not too short and its depth is what sets it apart.
          default:
            break;
        }
      }
      // Junk in the padding must be ignored.
      const std::size_t used =
          (static_cast<std::size_t>(w) * static_cast<std::size_t>(s.bits) + 7) / 8;
      // At 4 bits and width 5 the pixels use 3 bytes, so only byte 3 is junk.
      for (std::size_t i = used; i < row_bytes; ++i) row[i] = 0xA5;
      b.insert(b.end(), row.begin(), row.end());
    }
  }
  // Only now is the full length known; the field was written as 0 to hold its place.
  poke32(b, 2, static_cast<std::uint32_t>(b.size()));
  return b;
}

BmpPicture decode(const std::vector<std::uint8_t>& bytes) {
  // An exactly sized copy, so that a read past the end is a read past the allocation.
  const std::vector<std::uint8_t> exact(bytes.begin(), bytes.end());
  return decode_bmp(std::span<const std::uint8_t>(exact.data(), exact.size()));
}

// The step is odd, so the entries do not repeat within 24 bits and a wrong index always shows as a
// wrong colour. The first two are 0x102030 and 0x1B2735.
std::vector<std::uint32_t> colours(int n) {
  std::vector<std::uint32_t> p;
  for (int i = 0; i < n; ++i)
    p.push_back(static_cast<std::uint32_t>(0x102030 + i * 0x0B0705) & 0xFFFFFFu);
  return p;
}

std::uint32_t index_pattern2(int x, int y) {
  return static_cast<std::uint32_t>((x + y) % 2);
}
// At width 5 each row goes on counting where the last one stopped: 0 to 4, 5 to 9, 10 to 14.
// Swapped rows or swapped halves of a byte therefore change the result.
std::uint32_t index_pattern16(int x, int y) {
  return static_cast<std::uint32_t>((x + 5 * y) % 16);
}
// Stays within 0 to 5, so it suits a table of only six colours.
std::uint32_t index_pattern6(int x, int y) {
  return static_cast<std::uint32_t>((x + 2 * y) % 6);
}
std::uint32_t index_pattern256(int x, int y) {
  return static_cast<std::uint32_t>((x * 37 + y * 101) % 256);
}
// The three channels differ, 0x010203 at (0, 0), so red and blue cannot be exchanged unnoticed.
// Each row down adds 0x400000.
std::uint32_t rgb_pattern(int x, int y) {
  return static_cast<std::uint32_t>(0x010203 * (x + 1) + 0x400000 * y) & 0xFFFFFFu;
}

// One file the decoder must accept. The pixel function has to stay below the number of colours,
// since the test looks its values up in the palette.
struct GoodCase {
  const char* name;
  int bits;
  int colours;        // palette entries written
  std::int32_t used;  // colours used field (-1: as written, 0: "all")
  int width;
  int height;
  bool top_down;
  int header_size;
  int gap;
  std::uint32_t (*pixel)(int, int);
};

class BmpDecodes : public ::testing::TestWithParam<GoodCase> {};

TEST_P(BmpDecodes, PixelsPaletteAndIndicesComeOutTopRowFirst) {
  const GoodCase& c = GetParam();
  BmpLayout s;
  s.bits = c.bits;
  s.palette = colours(c.colours);
  s.colours_used = c.used;
  s.width = c.width;
  s.height = c.height;
  s.top_down = c.top_down;
  s.header_size = c.header_size;
  s.gap = c.gap;
  s.pixel = c.pixel;
  const BmpPicture pic = decode(write_bmp(s));
  EXPECT_EQ(pic.bits_per_pixel, c.bits);
  ASSERT_EQ(pic.surface.width(), c.width);
  ASSERT_EQ(pic.surface.height(), c.height);
  // True colour has no table, so the palette must come out empty; there the pixel function gives
  // the colour itself instead of an index.
  if (c.bits == 24) {
    EXPECT_TRUE(pic.palette.empty());
  } else {
    // The palette must have just the entries written: a 4-bit file with six colours gives six, not
    // sixteen.
    EXPECT_EQ(pic.palette, s.palette);
    ASSERT_EQ(pic.indices.size(), static_cast<std::size_t>(c.width * c.height));
  }
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      const std::uint32_t v = c.pixel(x, y);
      if (c.bits == 24) {
        ASSERT_EQ(pic.surface.pixel(x, y), v) << x << "," << y;
      } else {
        // Indices are packed by width with no row padding, top row first, whichever way the file
        // stored its rows.
        ASSERT_EQ(pic.indices[static_cast<std::size_t>(y * c.width + x)], v) << x << "," << y;
        ASSERT_EQ(pic.surface.pixel(x, y), s.palette[v]) << x << "," << y;
      }
    }
  }
}

// Widths 5, 9, 13 leave padding at the end of each row at every depth.
INSTANTIATE_TEST_SUITE_P(
    Depths, BmpDecodes,
    ::testing::Values(
        GoodCase{"bits1", 1, 2, -1, 13, 3, false, 40, 0, index_pattern2},
        GoodCase{"bits1_all_colours_implied", 1, 2, 0, 9, 4, false, 40, 0, index_pattern2},
        GoodCase{"bits1_top_down", 1, 2, -1, 13, 3, true, 40, 0, index_pattern2},
        GoodCase{"bits1_wide", 1, 2, -1, 70, 2, false, 40, 0, index_pattern2},
        GoodCase{"bits4", 4, 16, -1, 5, 3, false, 40, 0, index_pattern16},
        GoodCase{"bits4_all_colours_implied", 4, 16, 0, 9, 3, false, 40, 0, index_pattern16},
        GoodCase{"bits4_short_table", 4, 6, -1, 5, 3, false, 40, 0, index_pattern6},
        GoodCase{"bits4_top_down", 4, 16, -1, 5, 3, true, 40, 0, index_pattern16},
        GoodCase{"bits4_v5_header", 4, 16, -1, 5, 3, false, 124, 0, index_pattern16},
        GoodCase{"bits4_v4_header_gap", 4, 16, -1, 5, 3, false, 108, 6, index_pattern16},
        GoodCase{"bits8", 8, 256, -1, 5, 3, false, 40, 0, index_pattern256},
        GoodCase{"bits8_top_down", 8, 256, -1, 6, 2, true, 40, 0, index_pattern256},
        GoodCase{"bits24", 24, 0, -1, 5, 3, false, 40, 0, rgb_pattern},
        GoodCase{"bits24_top_down", 24, 0, -1, 5, 3, true, 40, 0, rgb_pattern},
        GoodCase{"bits24_gap", 24, 0, -1, 3, 1, false, 40, 2, rgb_pattern},
        GoodCase{"one_pixel", 24, 0, -1, 1, 1, false, 40, 0, rgb_pattern}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A valid file of 118 + 3 * 4 = 130 bytes, from which the rejection tests start so that only their
// own change can be at fault.
BmpLayout small_4bit() {
  BmpLayout s;
  s.bits = 4;
  s.palette = colours(16);
  s.pixel = index_pattern16;
  return s;
}

TEST(BmpRejects, EveryTruncationOfAGoodFile) {
  for (const BmpLayout& s : {small_4bit(), [] {
                               BmpLayout t;
                               t.bits = 24;
                               t.pixel = rgb_pattern;
                               return t;
                             }()}) {
    const auto good = write_bmp(s);
    // Establishes that the whole file is good, so the rejections below come from the cut alone.
    ASSERT_NO_THROW(decode(good));
    // Runs from the empty file to one byte short. The last cut removes only a padding byte of the
    // final row, and that too must be rejected.
    for (std::size_t n = 0; n < good.size(); ++n) {
      const std::vector<std::uint8_t> cut(good.begin(),
                                          good.begin() + static_cast<std::ptrdiff_t>(n));
      EXPECT_THROW(decode(cut), PictureError) << "cut to " << n << " of " << good.size();
    }
  }
}

// A bend changes the layout before writing, so the rest of the file follows suit. A patch changes
// finished bytes and leaves the rest inconsistent. Either may be null.
struct BadCase {
  const char* name;
  void (*bend)(BmpLayout&);
  void (*patch)(std::vector<std::uint8_t>&);
};

class BmpRejectsBad : public ::testing::TestWithParam<BadCase> {};

TEST_P(BmpRejectsBad, WithPictureError) {
  BmpLayout s = small_4bit();
  if (GetParam().bend) GetParam().bend(s);
  auto bytes = write_bmp(s);
  if (GetParam().patch) GetParam().patch(bytes);
  try {
    decode(bytes);
    // Reached only if decoding did not throw. An exception of another type is not caught here, and
    // GoogleTest reports it as a failure.
    ADD_FAILURE() << GetParam().name << ": accepted";
  } catch (const PictureError& e) {
    EXPECT_STRNE(e.what(), "") << "the error says what is wrong";
  }
}

// Positions in the file: the info header starts at byte 14, so its width field, 4 bytes in, is at
// 18, and the depth, 14 bytes in, at 28. The pixel offset belongs to the file header before it.
constexpr std::size_t kWidthAt = 18, kHeightAt = 22, kBitsAt = 28, kUsedAt = 46, kOffsetAt = 10;
constexpr std::size_t kHeaderSizeAt = 14;

// Several numbers aim at arithmetic: 0x80000000 as a height is the least 32-bit integer, whose
// negation does not fit, and an offset of 0xFFFFFFF0 wraps if a little is added in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Files, BmpRejectsBad,
    ::testing::Values(
        BadCase{"empty", nullptr, [](auto& b) { b.clear(); }},
        BadCase{"magic_BA", [](BmpLayout& s) { s.magic[1] = 'A'; }, nullptr},
        BadCase{"magic_MB",
                [](BmpLayout& s) {
                  s.magic[0] = 'M';
                  s.magic[1] = 'B';
                },
                nullptr},
        BadCase{"rle8",
                [](BmpLayout& s) {
                  // Depth and table are made right for 8 bits, so that the compression field is
                  // the only thing wrong.
                  s.bits = 8;
                  s.palette = colours(256);
                  s.compression = 1;
                },
                nullptr},
        BadCase{"rle4", [](BmpLayout& s) { s.compression = 2; }, nullptr},
        BadCase{"bitfields", [](BmpLayout& s) { s.compression = 3; }, nullptr},
        BadCase{"jpeg", [](BmpLayout& s) { s.compression = 4; }, nullptr},
        BadCase{"bits16",
                [](BmpLayout& s) {
                  s.bits = 16;
                  s.palette.clear();
                },
                nullptr},
        BadCase{"bits32",
                [](BmpLayout& s) {
                  s.bits = 32;
                  s.palette.clear();
                },
                nullptr},
        BadCase{"bits2",
                [](BmpLayout& s) {
                  s.bits = 2;
                  s.palette = colours(4);
                },
                nullptr},
        BadCase{"bits0", nullptr, [](auto& b) { b[kBitsAt] = 0; }},
        BadCase{"core_header", nullptr, [](auto& b) { poke32(b, kHeaderSizeAt, 12); }},
        BadCase{"header_past_end", nullptr, [](auto& b) { poke32(b, kHeaderSizeAt, 0x7FFFFFF0); }},
        BadCase{"zero_width", nullptr, [](auto& b) { poke32(b, kWidthAt, 0); }},
        BadCase{"zero_height", nullptr, [](auto& b) { poke32(b, kHeightAt, 0); }},
        BadCase{"negative_width", nullptr,
                [](auto& b) { poke32(b, kWidthAt, static_cast<std::uint32_t>(-5)); }},
        BadCase{"height_int_min", nullptr, [](auto& b) { poke32(b, kHeightAt, 0x80000000u); }},
        BadCase{"huge_width", nullptr, [](auto& b) { poke32(b, kWidthAt, 0x40000000u); }},
        BadCase{"huge_height", nullptr, [](auto& b) { poke32(b, kHeightAt, 0x40000000u); }},
        BadCase{"huge_both", nullptr,
                [](auto& b) {
                  poke32(b, kWidthAt, 0x7FFFFFFFu);
                  poke32(b, kHeightAt, 0x7FFFFFFFu);
                }},
        BadCase{"huge_top_down", nullptr,
                [](auto& b) {
                  // 0x10000 times 0x10000 is 2^32, which becomes 0 in 32 bits, so a size check
                  // done in that width would see an empty picture.
                  poke32(b, kWidthAt, 0x10000u);
                  poke32(b, kHeightAt, static_cast<std::uint32_t>(-0x10000));
                }},
        BadCase{"index_beyond_short_table",
                [](BmpLayout& s) {
                  // Six colours allow the indices 0 to 5, but the pattern already gives 6 at pixel
                  // (1, 1).
                  s.palette = colours(6);
                  s.pixel = index_pattern16;
                },
                nullptr},
        BadCase{"colour_table_past_end", nullptr, [](auto& b) { poke32(b, kUsedAt, 0x40000000u); }},
        BadCase{"pixels_past_end", nullptr,
                [](auto& b) { poke32(b, kOffsetAt, static_cast<std::uint32_t>(b.size())); }},
        BadCase{"offset_far_past_end", nullptr,
                [](auto& b) { poke32(b, kOffsetAt, 0xFFFFFFF0u); }}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(BmpRejects, TrueColourHeaderLongerThanTheFile) {
  BmpLayout s;
  s.bits = 24;
  s.pixel = rgb_pattern;
  auto bytes = write_bmp(s);
  // At 24 bits there is no colour table, so the rejection cannot depend on a check of the table's
  // position.
  poke32(bytes, kHeaderSizeAt, 0x7FFFFFF0);
  EXPECT_THROW(decode(bytes), PictureError);
}

TEST(BmpRejects, OneBitIndexBeyondAOneColourTable) {
  BmpLayout s;
  s.bits = 1;
  // The header states one colour, so index 1, first met at pixel (1, 0), has no entry.
  s.palette = colours(1);
  s.pixel = index_pattern2;
  EXPECT_THROW(decode(write_bmp(s)), PictureError);
}

TEST(BmpRejects, EightBitIndexBeyondTheTable) {
  BmpLayout s;
  s.bits = 8;
  // The pattern passes 199 even in this small picture: pixel (0, 2) gives 202.
  s.palette = colours(200);
  s.pixel = index_pattern256;
  EXPECT_THROW(decode(write_bmp(s)), PictureError);
}

}  // namespace
}  // namespace nagiroo
