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

// A single 32x32 16-colour image as an icon (.ico) or a cursor (.cur, hot spot given).
// `transparent[i]` sets the AND mask bit of pixel i.
struct IconImage {
  std::vector<Rgb> palette;           // 16 entries
  std::vector<std::uint8_t> indices;  // 32x32, row-major from the top
  std::vector<bool> transparent;
};
Bytes icon_file(const IconImage& image);

// A PNG of 8-bit RGBA pixels, row-major from the top; `transparent[i]` makes pixel i clear.
Bytes rgba_png(int width, int height, const std::vector<Rgb>& pixels,
               const std::vector<bool>& transparent);
Bytes cursor_file(const IconImage& image, int hot_x, int hot_y);

}  // namespace art
