// libpng's simplified image, freed whatever way its reader or writer is left.
#pragma once

#include <png.h>

namespace nagiroo {

struct PngImage {
  png_image image{};
  PngImage() { image.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
};

}  // namespace nagiroo
