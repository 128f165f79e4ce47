// The first image of a Windows icon (.ico) or cursor (.cur) file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace nagiroo::x11 {

struct IconImage {
  int width = 0;
  int height = 0;
  int hot_x = 0;  // cursors only
  int hot_y = 0;
  // 0xAARRGGBB, rows from the top; alpha 0 where the AND mask is set, 255 elsewhere.
  std::vector<std::uint32_t> pixels;
};

// Palette images of 1, 4 or 8 bits and 24- or 32-bit images with their AND mask. nullopt for
// anything else, and for any file that is truncated or inconsistent; never reads outside it.
std::optional<IconImage> decode_icon_file(std::span<const std::uint8_t> file);

}  // namespace nagiroo::x11
