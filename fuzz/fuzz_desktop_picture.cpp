// Any bytes as the desktop picture of nagiroo-render: a picture within the size limit comes
// back, or BadInput; nothing else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "picture_files/picture_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const nagiroo::Surface picture = nagiroo::decode_picture(std::span(data, size), "desktop");
    if (picture.width() < 1 || picture.height() < 1 || picture.width() > nagiroo::kMaxPictureSide ||
        picture.height() > nagiroo::kMaxPictureSide)
      std::abort();
    for (const std::uint32_t pixel : picture.pixels())
      if (pixel > 0xFFFFFF) std::abort();
  } catch (const nagiroo::BadInput&) {
  }
  return 0;
}
