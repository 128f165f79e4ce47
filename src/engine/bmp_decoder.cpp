/*
 * Turns the bytes of an uncompressed BMP file into a surface, plus a palette and indices for
 * depths up to 8 bits. decode_bmp checks the headers, then the colour table, then the extent of
 * the pixel data, and only after that allocates the picture and converts its rows. Multi-byte
 * header fields and table entries go through Reader, which throws when an offset is out of range.
 * The pixel loop reads through a plain pointer and relies on the extent check made before it.
 */
#include "engine/bmp_decoder.h"

#include <cstddef>
#include <string>

namespace nagiroo {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::int64_t kMaxDimension = 16384;
constexpr std::uint32_t kBiRgb = 0;

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint32_t u16(std::size_t at) const {
    need(at, 2);
    return static_cast<std::uint32_t>(bytes_[at] | (bytes_[at + 1] << 8));
  }
  std::uint32_t u32(std::size_t at) const {
    need(at, 4);
    return static_cast<std::uint32_t>(bytes_[at]) |
           (static_cast<std::uint32_t>(bytes_[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes_[at + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes_[at + 3]) << 24);
  }
  std::int32_t i32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }
  std::uint8_t u8(std::size_t at) const {
    need(at, 1);
    return bytes_[at];
  }
  void need(std::size_t at, std::size_t count) const {
    // Compares by subtraction because at + count could wrap around for a huge count; the first
    // test keeps the subtraction itself from going below zero.
    if (at > bytes_.size() || count > bytes_.size() - at) {
      throw PictureError("BMP file is truncated");
    }
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

std::uint32_t rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | b;
}

}  // namespace

BmpPicture decode_bmp(std::span<const std::uint8_t> bytes) {
  const Reader in(bytes);
  if (bytes.size() < kFileHeaderSize + kInfoHeaderSize) throw PictureError("BMP file is truncated");
  if (bytes[0] != 'B' || bytes[1] != 'M') throw PictureError("not a BMP file (no BM signature)");

  const std::uint32_t pixel_offset = in.u32(10);
  const std::uint32_t header_size = in.u32(14);
  if (header_size < kInfoHeaderSize) {
    throw PictureError("unsupported BMP header of " + std::to_string(header_size) + " bytes");
  }
  // The header size comes from the file and decides where the colour table starts, so the whole
  // header must fit before it is used.
  in.need(kFileHeaderSize, header_size);
  const std::int64_t width = in.i32(18);
  const std::int64_t raw_height = in.i32(22);
  const std::uint32_t planes = in.u16(26);
  const std::uint32_t bpp = in.u16(28);
  const std::uint32_t compression = in.u32(30);
  const std::uint32_t colours_used = in.u32(46);

  if (planes != 1) throw PictureError("BMP has " + std::to_string(planes) + " planes, not 1");
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) {
    throw PictureError("unsupported BMP depth of " + std::to_string(bpp) + " bits per pixel");
  }
  if (compression != kBiRgb) throw PictureError("compressed BMP pictures are not supported");
  const bool top_down = raw_height < 0;
  // A negative height marks rows stored top first. In 64 bits even -2147483648 can be negated
  // without overflow, and the range check below then rejects it.
  const std::int64_t height = top_down ? -raw_height : raw_height;
  if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension) {
    throw PictureError("BMP size " + std::to_string(width) + "x" + std::to_string(raw_height) +
                       " is out of range");
  }

  BmpPicture picture;
  picture.bits_per_pixel = static_cast<int>(bpp);
  if (bpp <= 8) {
    const std::uint32_t max_colours = 1u << bpp;
    // A count of 0 stands for the full table of the depth: 2, 16 or 256 entries for 1, 4 or 8
    // bits.
    const std::uint32_t count = colours_used == 0 ? max_colours : colours_used;
    if (count > max_colours) throw PictureError("BMP colour table is larger than its depth allows");
    const std::size_t table_at = kFileHeaderSize + header_size;
    in.need(table_at, static_cast<std::size_t>(count) * 4);
    if (pixel_offset < table_at + count * 4)
      throw PictureError("BMP pixel data overlaps its colour table");
    picture.palette.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::size_t at = table_at + i * 4;
      picture.palette.push_back(rgb(in.u8(at + 2), in.u8(at + 1), in.u8(at)));
    }
  }

  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 =
  // 4 words, so 16 bytes with one of padding.
  const std::size_t row_bytes = ((w * bpp + 31) / 32) * 4;
  if (pixel_offset > bytes.size() || row_bytes * h > bytes.size() - pixel_offset) {
    throw PictureError("BMP pixel data is truncated");
  }

  picture.surface.reset(static_cast<int>(width), static_cast<int>(height));
  if (bpp <= 8) picture.indices.resize(w * h);
  for (std::size_t y = 0; y < h; ++y) {
    const std::size_t file_row = top_down ? y : h - 1 - y;
    const std::uint8_t* row = bytes.data() + pixel_offset + file_row * row_bytes;
    std::uint32_t* out = picture.surface.row(static_cast<int>(y));
    for (std::size_t x = 0; x < w; ++x) {
      if (bpp == 24) {
        const std::uint8_t* p = row + x * 3;
        out[x] = rgb(p[2], p[1], p[0]);
        continue;
      }
      const std::size_t bit = x * bpp;
      // The leftmost pixel sits in the highest bits of a byte: at 4 bits per pixel, x = 0 gives
      // shift 4 and x = 1 gives shift 0.
      const unsigned shift = static_cast<unsigned>(8 - bpp - (bit % 8));
      const std::uint8_t index =
          static_cast<std::uint8_t>((row[bit / 8] >> shift) & ((1u << bpp) - 1));
      // A file may list fewer colours than its depth can index, so the index is checked before the
      // palette is read.
      if (index >= picture.palette.size()) {
        throw PictureError("BMP pixel uses colour " + std::to_string(index) +
                           " beyond its colour table");
      }
      picture.indices[y * w + x] = index;
      out[x] = picture.palette[index];
    }
  }
  return picture;
}

}  // namespace nagiroo
