// The pictures built into nagiroo.scr as resources.
#pragma once

#include "platform/win32/windows_api.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sprite_sheets.h"

namespace nagiroo::win32 {

// The resource name of a picture file of assets/: its name without extension, upper case.
std::wstring picture_resource_name(std::string_view file_name);

// The BMP file bytes of a BITMAP resource (the resource holds them without the file header).
// Empty when there is no such resource.
std::vector<std::uint8_t> bitmap_resource_file(HINSTANCE instance, std::string_view file_name);

// The four sprite sheets, decoded from the resources. Throws PictureError when one is missing.
SpriteSheets load_resource_sprite_sheets(HINSTANCE instance);

}  // namespace nagiroo::win32
