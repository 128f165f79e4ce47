// The pictures of assets/, built into the binary.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/sprite_sheets.h"

namespace nagiroo {

struct EmbeddedFile {
  std::string_view name;
  std::span<const unsigned char> bytes;
};

std::span<const EmbeddedFile> embedded_files();

// The bytes of one embedded file; throws PictureError when there is none by that name.
std::span<const std::uint8_t> embedded_asset(std::string_view name);

// The four sprite sheets decoded from the embedded pictures.
SpriteSheets load_embedded_sprite_sheets();

}  // namespace nagiroo
