/*
 * Builds BMP, ICO, CUR and PNG files as byte vectors in memory, leaving the saving to the caller.
 * The Windows formats are assembled by hand from little-endian writers, a shared info header and
 * bottom-up pixel rows padded to four bytes. Icons and cursors share one layout and differ only in
 * their type and two directory fields. PNG goes through libpng, with a callback that appends its
 * output to the vector. Offsets and sizes in the headers are computed from the data, so the pixel
 * bytes are packed before the headers are written.
 */
#include "file_formats.h"

#include <png.h>

#include <stdexcept>

namespace art {

namespace {

// Low byte first, as the Windows formats require: 0x1234 becomes 34 12. Bits above the lowest 16
// are dropped.
void put16(Bytes& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFFu));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFFu));
}

void put32(Bytes& out, std::uint32_t v) {
  put16(out, v & 0xFFFFu);
  put16(out, v >> 16);
}

std::uint32_t row_bytes(int width, int bits_per_pixel) {
  // Rounds the row up to whole 32-bit words. A row of 49 pixels at 24 bits has 1176 bits, or 147
  // bytes; (1176 + 31) / 32 is 37 words, giving 148 bytes.
  return ((static_cast<std::uint32_t>(width * bits_per_pixel) + 31u) / 32u) * 4u;
}

// BITMAPINFOHEADER; `height` is the stored height (doubled for icons).
void put_info_header(Bytes& out, int width, int height, int bits_per_pixel,
                     std::uint32_t image_size, std::uint32_t colours) {
  // The header's own size. The fields below must keep this order and these widths to add up to 40
  // bytes.
  put32(out, 40);
  put32(out, static_cast<std::uint32_t>(width));
  put32(out, static_cast<std::uint32_t>(height));
  // Colour planes, which must be 1.
  put16(out, 1);
  put16(out, static_cast<unsigned>(bits_per_pixel));
  put32(out, 0);  // BI_RGB
  put32(out, image_size);
  put32(out, 2835);  // 72 dpi
  put32(out, 2835);
  // 0 stands for the full number the bit depth allows; the icon path uses that.
  put32(out, colours);
  put32(out, 0);
}

void put_palette(Bytes& out, const std::vector<Rgb>& palette) {
  for (const Rgb& c : palette) {
    // Palette entries are stored blue, green, red, then a reserved zero byte.
    out.push_back(c.b);
    out.push_back(c.g);
    out.push_back(c.r);
    out.push_back(0);
  }
}

// Packs rows bottom-up, each padded to four bytes.
Bytes pack_rows(int width, int height, int bits_per_pixel,
                const std::vector<std::uint8_t>& indices) {
  const std::uint32_t stride = row_bytes(width, bits_per_pixel);
  Bytes out(stride * static_cast<std::uint32_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    // The picture's top row goes last, because a positive height in the header means the rows are
    // stored from the bottom up.
    std::uint8_t* row = out.data() + stride * static_cast<std::uint32_t>(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const unsigned v = indices[static_cast<std::size_t>(y * width + x)];
      const int bit = x * bits_per_pixel;
      // The leftmost pixel takes the highest bits of its byte. At 4 bits, x = 2 gives bit 8 and
      // shift 4, and x = 3 gives bit 12 and shift 0, so both share byte 1.
      const int shift = 8 - bits_per_pixel - bit % 8;
      // Bits are merged with OR, so the buffer must start at zero and v must fit in
      // bits_per_pixel. A value of 16 at x = 3 would alter the pixel to its left.
      row[bit / 8] = static_cast<std::uint8_t>(row[bit / 8] | (v << shift));
    }
  }
  return out;
}

void put_file_header(Bytes& out, std::uint32_t file_size, std::uint32_t data_offset) {
  out.push_back('B');
  out.push_back('M');
  put32(out, file_size);
  put32(out, 0);
  put32(out, data_offset);
}

// Writes a directory with a single picture: 6 header bytes, a 16-byte entry, then the bitmap. For
// an icon (type 1) the two fields are planes and bits per pixel; for a cursor (type 2) they are
// the hot spot.
Bytes icon_like(const IconImage& image, unsigned type, unsigned field1, unsigned field2) {
  constexpr int kSize = 32;
  if (image.palette.size() != 16 || image.indices.size() != kSize * kSize ||
      image.transparent.size() != kSize * kSize) {
    throw std::invalid_argument("icon image must be 32x32 with 16 colours");
  }
  const Bytes colour = pack_rows(kSize, kSize, 4, image.indices);
  std::vector<std::uint8_t> and_bits(kSize * kSize);
  // A 1 in this mask keeps the screen. Classic drawing then XORs the colour on top, so a
  // transparent pixel should have a black palette index or it will change the background.
  for (std::size_t i = 0; i < and_bits.size(); ++i) and_bits[i] = image.transparent[i] ? 1 : 0;
  const Bytes mask = pack_rows(kSize, kSize, 1, and_bits);

  Bytes body;
  // The height is doubled because the colour rows and the mask rows count as one bitmap. The data
  // is 512 bytes of colour plus 128 of mask.
  put_info_header(body, kSize, 2 * kSize, 4,
                  static_cast<std::uint32_t>(colour.size() + mask.size()), 0);
  put_palette(body, image.palette);
  body.insert(body.end(), colour.begin(), colour.end());
  body.insert(body.end(), mask.begin(), mask.end());

  Bytes out;
  put16(out, 0);
  put16(out, type);
  put16(out, 1);
  out.push_back(kSize);
  out.push_back(kSize);
  out.push_back(16);
  out.push_back(0);
  put16(out, field1);
  put16(out, field2);
  put32(out, static_cast<std::uint32_t>(body.size()));
  // Offset of the bitmap, right after the directory header and its one entry.
  put32(out, 6 + 16);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace

Bytes palette_bmp(int width, int height, int bits_per_pixel, const std::vector<Rgb>& palette,
                  const std::vector<std::uint8_t>& indices) {
  // The palette must fill the bit depth exactly, 2 entries at 1 bit or 16 at 4 bits; the offset
  // below depends on its size. The index values themselves are not checked.
  if ((bits_per_pixel != 1 && bits_per_pixel != 4) ||
      palette.size() != (1u << static_cast<unsigned>(bits_per_pixel)) ||
      indices.size() != static_cast<std::size_t>(width * height)) {
    throw std::invalid_argument("palette_bmp: inconsistent picture");
  }
  const Bytes data = pack_rows(width, height, bits_per_pixel, indices);
  // File header, info header and four bytes per colour: 118 for 16 colours, 62 for two.
  const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(palette.size() * 4);
  Bytes out;
  put_file_header(out, offset + static_cast<std::uint32_t>(data.size()), offset);
  put_info_header(out, width, height, bits_per_pixel, static_cast<std::uint32_t>(data.size()),
                  static_cast<std::uint32_t>(palette.size()));
  put_palette(out, palette);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

Bytes rgb_bmp(int width, int height, const std::vector<Rgb>& pixels) {
  if (pixels.size() != static_cast<std::size_t>(width * height)) {
    throw std::invalid_argument("rgb_bmp: inconsistent picture");
  }
  const std::uint32_t stride = row_bytes(width, 24);
  // Zero-filled, so the padding at the end of each row stays zero and the output is repeatable.
  Bytes data(stride * static_cast<std::uint32_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = data.data() + stride * static_cast<std::uint32_t>(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const Rgb& c = pixels[static_cast<std::size_t>(y * width + x)];
      row[3 * x] = c.b;
      row[3 * x + 1] = c.g;
      row[3 * x + 2] = c.r;
    }
  }
  const std::uint32_t offset = 14 + 40;
  Bytes out;
  put_file_header(out, offset + static_cast<std::uint32_t>(data.size()), offset);
  put_info_header(out, width, height, 24, static_cast<std::uint32_t>(data.size()), 0);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

Bytes icon_file(const IconImage& image) {
  return icon_like(image, 1, 1, 4);
}

Bytes cursor_file(const IconImage& image, int hot_x, int hot_y) {
  return icon_like(image, 2, static_cast<unsigned>(hot_x), static_cast<unsigned>(hot_y));
}

namespace {

void append_to_bytes(png_structp png, png_bytep data, png_size_t length) {
  // The pointer is the Bytes object registered through png_set_write_fn. libpng delivers the file
  // in pieces, so each call appends.
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// There is nothing to flush in memory, but a function must be given: with a null one libpng falls
// back to its stdio flush, which would treat the Bytes object as a FILE.
void no_flush(png_structp) {}

}  // namespace

// Both vectors must hold width * height entries in row order, as the sizes are not checked here.
Bytes rgba_png(int width, int height, const std::vector<Rgb>& pixels,
               const std::vector<bool>& transparent) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // The null test comes first so that png_jmpbuf is never reached without a valid struct. Failed
  // creation and later libpng errors share this exit.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("cannot encode a PNG");
  }
  png_set_write_fn(png, &out, append_to_bytes, no_flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // The same bytes from every build: the best compression, and no time stamp.
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto i = static_cast<std::size_t>(y * width + x);
      const Rgb& p = pixels[i];
      const bool clear = transparent[i];
      png_byte* at = &row[static_cast<std::size_t>(x) * 4];
      // Transparent pixels are written as four zeros, so whatever colour lies beneath them cannot
      // affect the file.
      at[0] = clear ? 0 : p.r;
      at[1] = clear ? 0 : p.g;
      at[2] = clear ? 0 : p.b;
      at[3] = clear ? 0 : 255;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace art
