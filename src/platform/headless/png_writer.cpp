/*
 * Packs a Surface into plain RGB bytes and has libpng's simplified API encode them onto a stream
 * that the caller opened and that stays open here.
 */
#include "platform/headless/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "picture_files/png_image.h"
#include "platform/headless/output_file.h"

namespace nagiroo {

void write_png(std::FILE* stream, const Surface& picture, const std::string& name) {
  const int width = picture.width();
  const int height = picture.height();
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * 3U *
                                static_cast<std::size_t>(height));
  std::uint8_t* out = rgb.data();
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* in = picture.row(y);
    for (int x = 0; x < width; ++x, out += 3) {
      // A pixel holds red, green and blue in its low 24 bits: 0x00FF8040 gives 255, 128, 64. The
      // casts drop the top byte.
      out[0] = static_cast<std::uint8_t>(in[x] >> 16);
      out[1] = static_cast<std::uint8_t>(in[x] >> 8);
      out[2] = static_cast<std::uint8_t>(in[x]);
    }
  }
  PngImage png;
  png.image.width = static_cast<png_uint_32>(width);
  png.image.height = static_cast<png_uint_32>(height);
  png.image.format = PNG_FORMAT_RGB;
  png.image.flags = PNG_IMAGE_FLAG_FAST;  // frames are many: speed over the last few bytes
  // An error flag or errno left by an earlier call would otherwise be reported as the reason for
  // this failure.
  clearerr(stream);
  errno = 0;
  // The row stride of 0 means rows without padding, as `rgb` is filled.
  if (png_image_write_to_stdio(&png.image, stream, 0, rgb.data(), 0, nullptr) == 0) {
    // libpng says only "Write Error" when fwrite fails; the stream knows why (a full disk, say).
    const int write_error = errno;
    const bool stream_failed = std::ferror(stream) != 0 && write_error != 0;
    throw RenderFailure(
        cannot_write(name, stream_failed ? std::strerror(write_error) : png.image.message));
  }
}

}  // namespace nagiroo
