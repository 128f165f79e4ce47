/*
 * Turns picture files into Surface pixels and Surface pixels into PNG data. read_picture_file
 * loads a whole file and passes the bytes to decode_picture, which chooses the decoder by the
 * leading bytes, not by the file's extension. PNG input goes through libpng's simplified API in
 * two steps, header then pixels, with the size checks between them. Faults found in the input are
 * thrown as BadInput and a failed write as RenderFailure; the `name` parameters serve just to
 * label those messages.
 */
#include "platform/headless/picture_files.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/bmp_decoder.h"
#include "platform/headless/output_file.h"
#include "platform/headless/render_options.h"

namespace nagiroo {
namespace {

// 1 GiB. A file of exactly this many bytes still passes, since the test is for more than it.
constexpr std::size_t kMaxPictureFileBytes = std::size_t{1} << 30;

// Owns libpng's state for one read or write, so that a throw between the two steps of a read still
// frees it. libpng refuses an image whose version field is not set beforehand. Copying is deleted
// because two copies would free the same state.
struct PngImage {
  png_image image{};
  PngImage() { image.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
};

// Takes long long so that libpng's unsigned 32-bit sides arrive with their value unchanged instead
// of turning negative. Each side is judged alone: 16384x16384 passes, 16385x1 does not.
void check_picture_size(long long width, long long height, const std::string& name) {
  if (width < 1 || height < 1 || width > kMaxScreenSide || height > kMaxScreenSide) {
    throw BadInput(name + ": picture of " + std::to_string(width) + "x" + std::to_string(height) +
                   " pixels; at most " + std::to_string(kMaxScreenSide) + "x" +
                   std::to_string(kMaxScreenSide) + " is accepted");
  }
}

// Deflate packs at most 1032 bytes into one, so image data that needs more than 1032 times the
// file's size cannot all be there. Checked before the picture's memory is taken: a few bytes
// claiming 16384 x 16384 pixels would otherwise cost a gigabyte before they are found short.
void check_png_data_fits(std::span<const std::uint8_t> bytes, const std::string& name) {
  constexpr std::size_t kMaxDeflateRatio = 1032;
  // The IHDR chunk is always first: width, height, bit depth and colour type at 16 to 25.
  const auto be32 = [&](std::size_t at) {
    return std::uint64_t{bytes[at]} << 24 | std::uint64_t{bytes[at + 1]} << 16 |
           std::uint64_t{bytes[at + 2]} << 8 | bytes[at + 3];
  };
  // The highest index read below is 25. Shorter input is let through here without a verdict.
  if (bytes.size() < 26) return;
  const std::uint64_t width = be32(16);
  const std::uint64_t height = be32(20);
  const std::uint64_t bit_depth = bytes[24];
  std::uint64_t channels = 1;
  switch (bytes[25]) {
    case 2:
      channels = 3;
      break;
    case 4:
      channels = 2;
      break;
    case 6:
      channels = 4;
      break;
    // Greyscale (0) and palette (3) pictures store one sample per pixel.
    default:
      break;
  }
  // The samples alone, without the filter bytes and padding of either row order: a bound
  // that holds for interlaced pictures too.
  const std::uint64_t raw_bytes = width * height * channels * bit_depth / 8;
  // For 16384x16384 in 8-bit RGB, raw_bytes is 805306368, and divided by 1032 that is 780335, so a
  // smaller file is refused. The 64-bit product cannot overflow, because check_picture_size has
  // already limited both sides.
  if (raw_bytes / kMaxDeflateRatio > bytes.size()) {
    throw BadInput(name + ": corrupt PNG picture (its image data is truncated)");
  }
}

Surface decode_png(std::span<const std::uint8_t> bytes, const std::string& name) {
  PngImage png;
  // Reads the header alone: width and height are known after this, but no pixel has been decoded.
  if (png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size()) == 0) {
    throw BadInput(name + ": not a readable PNG picture (" + png.image.message + ")");
  }
  // Must come before the casts to int and the allocation below, which rely on sides of at most
  // 16384.
  check_picture_size(png.image.width, png.image.height, name);
  check_png_data_fits(bytes, name);
  // Makes libpng convert whatever the file holds (palette, grey, 16-bit samples) to three 8-bit
  // samples per pixel, which is the layout `rgb` is sized for.
  png.image.format = PNG_FORMAT_RGB;
  const int width = static_cast<int>(png.image.width);
  const int height = static_cast<int>(png.image.height);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * 3U *
                                static_cast<std::size_t>(height));
  const png_color black{0, 0, 0};
  // The output has no alpha channel, so transparent pixels are blended onto black. A stride of 0
  // means rows packed without padding, and no colour map is needed for an RGB format.
  if (png_image_finish_read(&png.image, &black, rgb.data(), 0, nullptr) == 0) {
    throw BadInput(name + ": corrupt PNG picture (" + png.image.message + ")");
  }
  Surface picture(width, height);
  const std::uint8_t* in = rgb.data();
  for (int y = 0; y < height; ++y) {
    std::uint32_t* out = picture.row(y);
    for (int x = 0; x < width; ++x, in += 3) {
      // Bytes 12 34 56 (hex) become 0x00123456; the top byte stays 0.
      out[x] = std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2];
    }
  }
  return picture;
}

}  // namespace

Surface decode_picture(std::span<const std::uint8_t> bytes, const std::string& name) {
  static constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The length test comes first, since std::equal reads eight bytes of the input unconditionally.
  if (bytes.size() >= sizeof kPngSignature &&
      std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes.begin())) {
    return decode_png(bytes, name);
  }
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
    try {
      BmpPicture bmp = decode_bmp(bytes);
      check_picture_size(bmp.surface.width(), bmp.surface.height(), name);
      // A member of a local object is not moved implicitly on return, hence the std::move.
      return std::move(bmp.surface);
    } catch (const PictureError& error) {
      throw BadInput(name + ": " + error.what());
    }
  }
  throw BadInput(name + ": not a PNG or BMP picture");
}

Surface read_picture_file(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                       &std::fclose);
  if (!file) throw BadInput("cannot read " + path + ": " + std::strerror(errno));
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  for (;;) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
    bytes.insert(bytes.end(), chunk, chunk + got);
    // Tested after each chunk, so a huge or endless input stops at most 64 KiB past the limit.
    if (bytes.size() > kMaxPictureFileBytes) throw BadInput(path + ": file too large");
    if (got < sizeof chunk) break;
  }
  // A short read ends the loop both at the end of the file and on an error; ferror tells them
  // apart. It is asked before the emptiness test so that a failed first read is reported with its
  // reason, not as an empty file.
  if (std::ferror(file.get())) throw BadInput("cannot read " + path + ": " + std::strerror(errno));
  if (bytes.empty()) throw BadInput(path + ": empty file, not a picture");
  return decode_picture(bytes, path);
}

// Unpacks each pixel into R, G, B bytes, the reverse of the loop in decode_png; the casts drop the
// higher bits. The stream is left open for the caller, so data still in its buffer can fail to be
// written later, when it is flushed.
void write_png(std::FILE* stream, const Surface& picture, const std::string& name) {
  const int width = picture.width();
  const int height = picture.height();
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * 3U *
                                static_cast<std::size_t>(height));
  std::uint8_t* out = rgb.data();
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* in = picture.row(y);
    for (int x = 0; x < width; ++x, out += 3) {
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
  if (png_image_write_to_stdio(&png.image, stream, 0, rgb.data(), 0, nullptr) == 0) {
    throw RenderFailure("cannot write " + name + ": " + png.image.message);
  }
}

}  // namespace nagiroo
