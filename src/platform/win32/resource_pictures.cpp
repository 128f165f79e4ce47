/*
 * Turns bitmap resources of the program back into complete BMP files and feeds them to the sprite
 * sheet decoder. A file name is mapped to a resource name, the resource is found, and the missing
 * file header is computed from the info header and put in front.
 */
#include "platform/win32/resource_pictures.h"

#include <array>
#include <cstring>

#include "engine/bmp_decoder.h"

namespace nagiroo::win32 {

// Cuts at the first dot and raises ASCII letters only: "moon.big.bmp" gives MOON. A name without a
// dot is used whole.
std::wstring picture_resource_name(std::string_view file_name) {
  std::wstring name;
  for (const char c : file_name.substr(0, file_name.find('.'))) {
    name.push_back(static_cast<wchar_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
  }
  return name;
}

std::vector<std::uint8_t> bitmap_resource_file(HINSTANCE instance, std::string_view file_name) {
  const std::wstring name = picture_resource_name(file_name);
  HRSRC found = FindResourceW(instance, name.c_str(), MAKEINTRESOURCEW(2));  // RT_BITMAP
  if (found == nullptr) return {};
  HGLOBAL loaded = LoadResource(instance, found);
  const DWORD size = SizeofResource(instance, found);
  const auto* data = static_cast<const std::uint8_t*>(LockResource(loaded));
  if (data == nullptr || size < sizeof(BITMAPINFOHEADER)) return {};

  BITMAPINFOHEADER header;
  std::memcpy(&header, data, sizeof header);
  std::uint32_t palette_entries = header.biClrUsed;
  // A colour count of zero means a full palette at 8 bits or fewer, so 4 bits give 1 << 4 = 16
  // entries.
  if (palette_entries == 0 && header.biBitCount <= 8) palette_entries = 1u << header.biBitCount;
  std::uint32_t masks = 0;
  // With the plain 40-byte header, three 4-byte colour masks follow it and push the pixels back by
  // 12 bytes.
  if (header.biSize == sizeof(BITMAPINFOHEADER) && header.biCompression == BI_BITFIELDS) {
    masks = 12;
  }
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;  // "BM"
  file.bfSize = static_cast<DWORD>(sizeof file + size);
  // For a 4-bit picture with a full palette: 14 + 40 + 0 + 16 * 4 = 118.
  file.bfOffBits = static_cast<DWORD>(sizeof file + header.biSize + masks + palette_entries * 4);

  std::vector<std::uint8_t> bytes(sizeof file + size);
  std::memcpy(bytes.data(), &file, sizeof file);
  std::memcpy(bytes.data() + sizeof file, data, size);
  return bytes;
}

SpriteSheets load_resource_sprite_sheets(HINSTANCE instance) {
  // The spans in pictures point into these vectors, which must therefore live until decoding is
  // done.
  std::array<std::vector<std::uint8_t>, kSheetPictures.size()> files;
  std::array<std::span<const std::uint8_t>, kSheetPictures.size()> pictures;
  for (std::size_t i = 0; i < kSheetPictures.size(); ++i) {
    files[i] = bitmap_resource_file(instance, kSheetPictures[i].file_name);
    if (files[i].empty()) {
      throw PictureError("no picture resource for " + std::string(kSheetPictures[i].file_name));
    }
    pictures[i] = files[i];
  }
  return decode_sprite_sheets_from(pictures);
}

}  // namespace nagiroo::win32
