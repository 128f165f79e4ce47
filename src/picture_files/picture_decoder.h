// Reading PNG and BMP pictures, for a desktop picture from a file or from a screenshot tool.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/surface.h"
#include "picture_files/bad_input.h"

namespace nagiroo {

// The largest width and height a picture may have.
inline constexpr int kMaxPictureSide = 16384;

// Decodes a PNG or BMP picture from memory, told apart by their signatures. A picture with an
// alpha channel is laid over black. Throws BadInput when the bytes are neither, are corrupt or
// truncated, or the picture is larger than 16384 x 16384.
Surface decode_picture(std::span<const std::uint8_t> bytes, const std::string& name);

struct PictureSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The size a PNG picture gives in its header, read by libpng without decoding any of the image;
// nullopt when the bytes are no PNG or its header cannot be read.
std::optional<PictureSize> png_size(std::span<const std::uint8_t> bytes);

// Reads and decodes a picture file; throws BadInput when it cannot be read or decoded.
Surface read_picture_file(const std::string& path);

}  // namespace nagiroo
