/*
 * Decodes the first image of an icon or cursor file into pixels of alpha, red, green and blue, top
 * row first. The directory entry leads to a bitmap whose header gives the sizes; palette, colour
 * rows and mask rows must fit before the pixel loop indexes them. A file that fails a check gives
 * no image.
 */
#include "platform/x11/icon_file.h"

namespace nagiroo::x11 {
namespace {

std::uint32_t read_u32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t read_u16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

}  // namespace

std::optional<IconImage> decode_icon_file(std::span<const std::uint8_t> file) {
  constexpr std::size_t kDirectory = 6;
  constexpr std::size_t kEntry = 16;
  if (file.size() < kDirectory + kEntry || read_u16(file, 0) != 0) return std::nullopt;
  const std::uint16_t type = read_u16(file, 2);  // 1 icon, 2 cursor
  if ((type != 1 && type != 2) || read_u16(file, 4) == 0) return std::nullopt;
  IconImage icon;
  if (type == 2) {
    icon.hot_x = read_u16(file, kDirectory + 4);
    icon.hot_y = read_u16(file, kDirectory + 6);
  }
  const std::size_t size = read_u32(file, kDirectory + 8);
  const std::size_t offset = read_u32(file, kDirectory + 12);
  // Comparing the offset first keeps the subtraction from wrapping; 40 bytes cover the header
  // fields read below.
  if (offset > file.size() || size > file.size() - offset || size < 40) return std::nullopt;
  const auto dib = file.subspan(offset, size);
  const std::uint32_t header = read_u32(dib, 0);
  const auto width = static_cast<std::int32_t>(read_u32(dib, 4));
  const auto double_height = static_cast<std::int32_t>(read_u32(dib, 8));
  const std::uint16_t bits = read_u16(dib, 14);
  const std::uint32_t compression = read_u32(dib, 16);
  // The stored height counts colour and mask rows together: 64 means an image 32 high.
  if (header < 40 || header > dib.size() || width <= 0 || width > 256 || double_height <= 1 ||
      double_height > 512 || compression != 0 ||
      (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) {
    return std::nullopt;
  }
  icon.width = width;
  icon.height = double_height / 2;
  std::size_t palette = bits <= 8 ? std::size_t{1} << bits : 0;
  // A count of zero leaves the full palette, 16 entries at 4 bits.
  if (const std::uint32_t used = read_u32(dib, 32); bits <= 8 && used != 0 && used < palette) {
    palette = used;
  }
  const auto w = static_cast<std::size_t>(icon.width);
  const auto h = static_cast<std::size_t>(icon.height);
  // Rows are padded to 4 bytes: 17 pixels at 4 bits are 68 bits, so 12 bytes, and their mask row
  // takes 4.
  const std::size_t colour_stride = ((w * bits + 31) / 32) * 4;
  const std::size_t mask_stride = ((w + 31) / 32) * 4;
  const std::size_t colours_at = header + palette * 4;
  const std::size_t mask_at = colours_at + colour_stride * h;
  if (colours_at > dib.size() || mask_at + mask_stride * h > dib.size()) return std::nullopt;

  icon.pixels.resize(w * h);
  for (std::size_t y = 0; y < h; ++y) {
    const std::size_t row = h - 1 - y;  // stored bottom-up
    const std::size_t at = colours_at + row * colour_stride;
    for (std::size_t x = 0; x < w; ++x) {
      std::uint32_t rgb = 0;
      if (bits >= 24) {
        const std::size_t p = at + x * (bits / 8);
        rgb = static_cast<std::uint32_t>(dib[p + 2]) << 16 |
              static_cast<std::uint32_t>(dib[p + 1]) << 8 | dib[p];
      } else {
        const std::size_t bit = x * bits;
        // The leftmost pixel sits in the highest bits: at 4 bits, x = 1 gives bit 4 and shift 0,
        // the low half of the byte.
        const unsigned index = (static_cast<unsigned>(dib[at + bit / 8]) >>
                                (8 - bits - static_cast<unsigned>(bit % 8))) &
                               ((1U << bits) - 1);
        // An index beyond a shortened palette stays black instead of reading pixel data as a
        // colour.
        if (index < palette) {
          const std::size_t entry = header + index * 4;
          rgb = static_cast<std::uint32_t>(dib[entry + 2]) << 16 |
                static_cast<std::uint32_t>(dib[entry + 1]) << 8 | dib[entry];
        }
      }
      // The mask alone decides alpha; the fourth byte of a 32-bit pixel is ignored.
      const bool transparent = (dib[mask_at + row * mask_stride + x / 8] >> (7 - x % 8)) & 1;
      icon.pixels[y * w + x] = (transparent ? 0U : 0xFF000000U) | rgb;
    }
  }
  return icon;
}

}  // namespace nagiroo::x11
