// Writers for the picture files the saver loads: BMP with a colour table or 24 bits, ICO, CUR.
#pragma once

#include <cstdint>
#include <vector>

namespace art {

using Bytes = std::vector<std::uint8_t>;

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// An uncompressed bottom-up BMP (BITMAPINFOHEADER, BI_RGB) with 1 or 4 bits per pixel;
// `indices` is row-major from the top.
Bytes palette_bmp(int width, int height, int bits_per_pixel, const std::vector<Rgb>& palette,
                  const std::vector<std::uint8_t>& indices);

// An uncompressed bottom-up 24-bit BMP; `pixels` is row-major from the top.
Bytes rgb_bmp(int width, int height, const std::vector<Rgb>& pixels);

// A single 32x32 16-colour image as a cursor (.cur, hot spot given).
// `transparent[i]` sets the AND mask bit of pixel i.
struct IconImage {
  std::vector<Rgb> palette;           // 16 entries
  std::vector<std::uint8_t> indices;  // 32x32, row-major from the top
  std::vector<bool> transparent;
};
Bytes cursor_file(const IconImage& image, int hot_x, int hot_y);

// A square picture of 32-bit colour: straight alpha, row-major from the top.
struct AlphaPicture {
  int size = 0;  // 1 to 512 (256 at most in an icon file)
  std::vector<Rgb> colour;
  std::vector<std::uint8_t> alpha;
};
// An 8-bit RGBA PNG of the picture; the same picture gives the same bytes (no time or text,
// zlib's best compression).
Bytes png_file(const AlphaPicture& picture);

// An icon (.ico) of these pictures, listed in this order, each stored as a 32-bit BGRA bitmap
// with an AND mask that is set where alpha is 0 (for readers that ignore alpha), but a 256 px
// one as a PNG; the first picture's data ends the file.
Bytes icon_file(const std::vector<AlphaPicture>& pictures);

}  // namespace art
