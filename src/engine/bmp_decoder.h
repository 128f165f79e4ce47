// Decodes the uncompressed, palette and 24-bit BMP pictures the sprite sheets are stored in.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "engine/surface.h"

namespace nagiroo {

class PictureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct BmpPicture {
  int bits_per_pixel = 0;
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB, empty for 24 bits per pixel
  std::vector<std::uint8_t> indices;   // row-major from the top, palette pictures only
  Surface surface;                     // the picture in the surface format, top row first
};

// Accepts BITMAPINFOHEADER (or a larger v4/v5 header) files with 1, 4, 8 or 24 bits per
// pixel, BI_RGB, bottom-up or top-down. Anything else, and any truncated or inconsistent file,
// throws PictureError with a message that says what is wrong. Never reads outside `bytes`.
BmpPicture decode_bmp(std::span<const std::uint8_t> bytes);

}  // namespace nagiroo
