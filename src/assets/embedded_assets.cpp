/*
 * Looks built-in pictures up by exact, case-sensitive name, the first match winning, and passes
 * that lookup to the sheet decoder as its source of file bytes.
 */
#include "assets/embedded_assets.h"

#include <string>

#include "engine/bmp_decoder.h"

namespace nagiroo {

std::span<const std::uint8_t> embedded_asset(std::string_view name) {
  for (const EmbeddedFile& file : embedded_files()) {
    if (file.name == name) return file.bytes;
  }
  throw PictureError("no built-in picture named " + std::string(name));
}

SpriteSheets load_embedded_sprite_sheets() {
  return decode_sprite_sheets([](std::string_view name) { return embedded_asset(name); });
}

}  // namespace nagiroo
