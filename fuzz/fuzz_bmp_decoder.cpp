// Any bytes into the BMP decoder: it returns a consistent picture or throws PictureError.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/bmp_decoder.h"

// Decodes the input once and checks the picture's parts against each other; a mismatch aborts,
// which the fuzzer records as a crash, while PictureError counts as a normal refusal.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const nagiroo::BmpPicture picture = nagiroo::decode_bmp(std::span(data, size));
    const auto pixels = static_cast<std::size_t>(picture.surface.width()) *
                        static_cast<std::size_t>(picture.surface.height());
    if (picture.surface.width() < 1 || picture.surface.height() < 1 ||
        picture.surface.pixels().size() != pixels)
      std::abort();
    if (picture.bits_per_pixel <= 8) {
      if (picture.indices.size() != pixels || picture.palette.empty()) std::abort();
      for (std::size_t i = 0; i < pixels; ++i) {
        // Must come before the lookup below: with 16 palette entries, index 16 would read past the
        // end.
        if (picture.indices[i] >= picture.palette.size()) std::abort();
        // The mask drops the entry's top byte, so 0xFF123456 matches pixel 0x123456.
        if (picture.surface.pixels()[i] != (picture.palette[picture.indices[i]] & 0xFFFFFF))
          std::abort();
      }
    }
    // Also covers depths above 8 bits, which skip the palette checks.
    for (const std::uint32_t pixel : picture.surface.pixels())
      if (pixel > 0xFFFFFF) std::abort();
  } catch (const nagiroo::PictureError&) {
  }
  return 0;
}
