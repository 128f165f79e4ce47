// The four sprite sheets (an image and a mask each) and their pictures' layout.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/surface.h"

namespace nagiroo {

// Slots of `SpriteSheets::pictures`, the surfaces that hold the sheets.
inline constexpr int kRiderMask = 0;
inline constexpr int kWipeoutRImage = 1;
inline constexpr int kWipeoutRMask = 2;
inline constexpr int kWipeoutLImage = 3;
inline constexpr int kWipeoutLMask = 4;
inline constexpr int kWalkerImage = 5;
inline constexpr int kWalkerMask = 6;
inline constexpr int kRiderImage = 13;

inline constexpr int kSpriteSize = 100;  // rider and wipe-out frames
inline constexpr int kWalkerSize = 84;

struct SheetPicture {
  int slot;
  std::string_view file_name;  // under assets/
  int width;
  int height;
};

// Every sheet picture, with the file it is stored in and the size it must have.
inline constexpr std::array<SheetPicture, 8> kSheetPictures{{
    {kRiderMask, "rider_mask.bmp", 1200, 100},
    {kWipeoutRImage, "wipeout_r_image.bmp", 1500, 100},
    {kWipeoutRMask, "wipeout_r_mask.bmp", 1500, 100},
    {kWipeoutLImage, "wipeout_l_image.bmp", 1500, 100},
    {kWipeoutLMask, "wipeout_l_mask.bmp", 1500, 100},
    {kWalkerImage, "walker_image.bmp", 420, 84},
    {kWalkerMask, "walker_mask.bmp", 420, 84},
    {kRiderImage, "rider_image.bmp", 1200, 100},
}};

struct SpriteSheets {
  std::array<Surface, 14> pictures;  // slots 0 to 6 and 13; 7 to 12 stay empty
  // The same pictures with their square frames stacked top to bottom: frame f of a sheet of
  // height h is the h x h square at (0, f * h). The rows of one frame then lie together in
  // memory, and drawing a frame reads one block rather than a slice of every row of the sheet.
  // A slot stays empty when `stack_frames` has not filled it; drawing then reads `pictures`.
  std::array<Surface, 14> stacked;
};

// Fills `stacked` from `pictures`: each picture whose width is a whole number of square frames.
void stack_frames(SpriteSheets& sheets);

// Decodes the eight sheet pictures. `file_bytes(name)` returns the bytes of one file of
// kSheetPictures. Throws PictureError when a picture is missing, corrupt or the wrong size.
template <typename FileBytes>
SpriteSheets decode_sprite_sheets(FileBytes&& file_bytes);

SpriteSheets decode_sprite_sheets_from(
    const std::array<std::span<const std::uint8_t>, kSheetPictures.size()>& pictures);

template <typename FileBytes>
SpriteSheets decode_sprite_sheets(FileBytes&& file_bytes) {
  std::array<std::span<const std::uint8_t>, kSheetPictures.size()> pictures;
  for (std::size_t i = 0; i < kSheetPictures.size(); ++i) {
    pictures[i] = file_bytes(kSheetPictures[i].file_name);
  }
  return decode_sprite_sheets_from(pictures);
}

}  // namespace nagiroo
