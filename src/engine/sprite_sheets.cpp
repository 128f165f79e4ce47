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
      throw PictureError(std::string(expected.file_name) + ": " + error.what());
    }
    if (picture.surface.width() != expected.width || picture.surface.height() != expected.height) {
      throw PictureError(std::string(expected.file_name) + ": expected " +
                         std::to_string(expected.width) + "x" + std::to_string(expected.height) +
                         ", found " + std::to_string(picture.surface.width()) + "x" +
                         std::to_string(picture.surface.height()));
    }
    sheets.pictures[static_cast<std::size_t>(expected.slot)] = std::move(picture.surface);
  }
  return sheets;
}

}  // namespace nagiroo
