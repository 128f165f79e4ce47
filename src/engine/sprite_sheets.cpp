/*
 * Decodes each sheet picture, checks its size and files it by slot, then derives a second copy
 * with the frames stacked vertically. The first bad picture ends the load with an exception, so no
 * partial set is returned.
 */
#include "engine/sprite_sheets.h"

#include <string>

#include "engine/bmp_decoder.h"

namespace nagiroo {

SpriteSheets decode_sprite_sheets_from(
    const std::array<std::span<const std::uint8_t>, kSheetPictures.size()>& pictures) {
  SpriteSheets sheets;
  for (std::size_t i = 0; i < kSheetPictures.size(); ++i) {
    const SheetPicture& expected = kSheetPictures[i];
    BmpPicture picture;
    try {
      picture = decode_bmp(pictures[i]);
    } catch (const PictureError& error) {
      // The decoder is given only bytes, so the file name is added here.
      throw PictureError(std::string(expected.file_name) + ": " + error.what());
    }
    if (picture.surface.width() != expected.width || picture.surface.height() != expected.height) {
      throw PictureError(std::string(expected.file_name) + ": expected " +
                         std::to_string(expected.width) + "x" + std::to_string(expected.height) +
                         ", found " + std::to_string(picture.surface.width()) + "x" +
                         std::to_string(picture.surface.height()));
    }
    // Input order is not slot order: the last picture, index 7, goes to slot 13.
    sheets.pictures[static_cast<std::size_t>(expected.slot)] = std::move(picture.surface);
  }
  stack_frames(sheets);
  return sheets;
}

void stack_frames(SpriteSheets& sheets) {
  for (std::size_t slot = 0; slot < sheets.pictures.size(); ++slot) {
    const Surface& sheet = sheets.pictures[slot];
    Surface& stack = sheets.stacked[slot];
    const int size = sheet.height();
    // Testing for empty first keeps a zero height from reaching the remainder as a divisor.
    if (sheet.empty() || sheet.width() % size != 0) {
      stack = Surface();
      continue;
    }
    const int frames = sheet.width() / size;
    stack.reset(size, size * frames);
    for (int frame = 0; frame < frames; ++frame) {
      // For the 420x84 walker, frame 2 goes from x 168 to y 168 in an 84x420 stack.
      blit(stack, {0, frame * size, size, size}, sheet, {frame * size, 0}, Rop::SRCCOPY);
    }
  }
}

}  // namespace nagiroo
