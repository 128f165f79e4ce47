#include "picture_files/picture_decoder.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/bmp_decoder.h"
#include "picture_files/png_image.h"
#include "program/translation.h"

namespace nagiroo {
namespace {

constexpr std::size_t kMaxPictureFileBytes = std::size_t{1} << 30;

void check_picture_size(long long width, long long height, const std::string& name) {
  if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide) {
    throw BadInput(
        fill_in(tr("{file}: picture of {width}x{height} pixels; at most {largest}x{largest} is "
                   "accepted"),
                {{"file", name},
                 {"width", std::to_string(width)},
                 {"height", std::to_string(height)},
                 {"largest", std::to_string(kMaxPictureSide)}}));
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
    default:
      break;
  }
  // The samples alone, without the filter bytes and padding of either row order: a bound
  // that holds for interlaced pictures too.
  const std::uint64_t raw_bytes = width * height * channels * bit_depth / 8;
  if (raw_bytes / kMaxDeflateRatio > bytes.size()) {
    throw BadInput(
        fill_in(tr("{file}: corrupt PNG picture (its image data is truncated)"), {{"file", name}}));
  }
}

// libpng's full interface, for what its simplified reader gets wrong: 16-bit pictures stored
// interlaced (Adam7) come out garbled there. The picture is read with libpng's own interlace
// handling and written again, not interlaced, with the same header and colour chunks, so that
// it then decodes exactly as the same picture stored without interlacing.
struct PngStreams {
  png_structp reader = nullptr;
  png_infop reader_info = nullptr;
  png_structp writer = nullptr;
  png_infop writer_info = nullptr;
  ~PngStreams() {
    png_destroy_read_struct(&reader, &reader_info, nullptr);
    png_destroy_write_struct(&writer, &writer_info);
  }
};

struct MemoryIo {
  std::span<const std::uint8_t> in;
  std::size_t read_at = 0;
  std::vector<std::uint8_t>* out = nullptr;
  std::vector<std::vector<std::uint8_t>>* rows = nullptr;
  std::vector<png_bytep>* row_pointers = nullptr;
  char message[200] = {};
};

extern "C" void png_read_from_memory(png_structp png, png_bytep data, png_size_t length) {
  auto* io = static_cast<MemoryIo*>(png_get_io_ptr(png));
  if (length > io->in.size() - io->read_at) png_error(png, tr("the file ends too early"));
  std::memcpy(data, io->in.data() + io->read_at, length);
  io->read_at += length;
}

extern "C" void png_write_to_memory(png_structp png, png_bytep data, png_size_t length) {
  auto* io = static_cast<MemoryIo*>(png_get_io_ptr(png));
  try {
    io->out->insert(io->out->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    png_error(png, tr("out of memory"));
  }
}

extern "C" void png_flush_memory(png_structp) {}

extern "C" [[noreturn]] void png_fail(png_structp png, png_const_charp message) {
  auto* io = static_cast<MemoryIo*>(png_get_error_ptr(png));
  std::snprintf(io->message, sizeof io->message, "%s", message);
  png_longjmp(png, 1);
}

extern "C" void png_ignore_warning(png_structp, png_const_charp) {}

// Reads the rows (deinterlaced) and writes them again; false, with io.message, on a fault.
// libpng's errors leave by longjmp, so every object with a destructor lives in the caller.
bool rewrite_without_interlace(PngStreams& png, MemoryIo& io) {
  if (setjmp(png_jmpbuf(png.reader)) != 0) return false;
  png_set_read_fn(png.reader, &io, &png_read_from_memory);
  png_read_info(png.reader, png.reader_info);
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bit_depth = 0;
  int colour_type = 0;
  png_get_IHDR(png.reader, png.reader_info, &width, &height, &bit_depth, &colour_type, nullptr,
               nullptr, nullptr);
  png_set_interlace_handling(png.reader);
  png_read_update_info(png.reader, png.reader_info);
  const png_size_t row_bytes = png_get_rowbytes(png.reader, png.reader_info);
  std::vector<png_bytep>& row_pointers = *io.row_pointers;
  row_pointers.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) {
    (*io.rows)[y].resize(row_bytes);
    row_pointers[y] = (*io.rows)[y].data();
  }
  png_read_image(png.reader, row_pointers.data());

  if (setjmp(png_jmpbuf(png.writer)) != 0) return false;
  png_set_write_fn(png.writer, &io, &png_write_to_memory, &png_flush_memory);
  png_set_compression_level(png.writer, 1);
  png_set_IHDR(png.writer, png.writer_info, width, height, bit_depth, colour_type,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // What decides the colours: gamma, chromaticities, sRGB, an ICC profile, significant bits,
  // the transparent colour.
  const png_inforp in = png.reader_info;
  if (png_fixed_point gamma = 0; png_get_gAMA_fixed(png.reader, in, &gamma) != 0) {
    png_set_gAMA_fixed(png.writer, png.writer_info, gamma);
  }
  png_fixed_point wx, wy, rx, ry, gx, gy, bx, by;
  if (png_get_cHRM_fixed(png.reader, in, &wx, &wy, &rx, &ry, &gx, &gy, &bx, &by) != 0) {
    png_set_cHRM_fixed(png.writer, png.writer_info, wx, wy, rx, ry, gx, gy, bx, by);
  }
  if (int intent = 0; png_get_sRGB(png.reader, in, &intent) != 0) {
    png_set_sRGB(png.writer, png.writer_info, intent);
  }
  png_charp profile_name = nullptr;
  png_bytep profile = nullptr;
  png_uint_32 profile_length = 0;
  int compression = 0;
  if (png_get_iCCP(png.reader, in, &profile_name, &compression, &profile, &profile_length) != 0) {
    png_set_iCCP(png.writer, png.writer_info, profile_name, compression, profile, profile_length);
  }
  if (png_color_8p bits = nullptr; png_get_sBIT(png.reader, in, &bits) != 0) {
    png_set_sBIT(png.writer, png.writer_info, bits);
  }
  png_bytep alpha = nullptr;
  int alphas = 0;
  png_color_16p transparent = nullptr;
  if (png_get_tRNS(png.reader, in, &alpha, &alphas, &transparent) != 0) {
    png_set_tRNS(png.writer, png.writer_info, alpha, alphas, transparent);
  }
  png_write_info(png.writer, png.writer_info);
  png_write_image(png.writer, row_pointers.data());
  png_write_end(png.writer, nullptr);
  return true;
}

bool is_interlaced_16_bit(std::span<const std::uint8_t> bytes) {
  // IHDR: bit depth at 24, interlace method at 28.
  return bytes.size() > 28 && bytes[24] == 16 && bytes[28] == 1;
}

std::vector<std::uint8_t> without_interlace(std::span<const std::uint8_t> bytes,
                                            std::uint32_t height, const std::string& name) {
  std::vector<std::uint8_t> out;
  std::vector<std::vector<std::uint8_t>> rows(height);
  std::vector<png_bytep> row_pointers;
  MemoryIo io;
  io.in = bytes;
  io.out = &out;
  io.rows = &rows;
  io.row_pointers = &row_pointers;
  PngStreams png;
  png.reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, &png_fail, &png_ignore_warning);
  png.writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, &png_fail, &png_ignore_warning);
  if (png.reader != nullptr) png.reader_info = png_create_info_struct(png.reader);
  if (png.writer != nullptr) png.writer_info = png_create_info_struct(png.writer);
  if (png.reader_info == nullptr || png.writer_info == nullptr) throw std::bad_alloc();
  if (!rewrite_without_interlace(png, io)) {
    throw BadInput(fill_in(tr("{file}: corrupt PNG picture ({reason})"),
                           {{"file", name}, {"reason", io.message}}));
  }
  return out;
}

Surface decode_png(std::span<const std::uint8_t> bytes, const std::string& name) {
  PngImage png;
  if (png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size()) == 0) {
    throw BadInput(fill_in(tr("{file}: not a readable PNG picture ({reason})"),
                           {{"file", name}, {"reason", png.image.message}}));
  }
  check_picture_size(png.image.width, png.image.height, name);
  check_png_data_fits(bytes, name);
  if (is_interlaced_16_bit(bytes)) {
    const std::vector<std::uint8_t> plain = without_interlace(bytes, png.image.height, name);
    return decode_png(plain, name);
  }
  png.image.format = PNG_FORMAT_RGB;
  const int width = static_cast<int>(png.image.width);
  const int height = static_cast<int>(png.image.height);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * 3U *
                                static_cast<std::size_t>(height));
  const png_color black{0, 0, 0};
  if (png_image_finish_read(&png.image, &black, rgb.data(), 0, nullptr) == 0) {
    throw BadInput(fill_in(tr("{file}: corrupt PNG picture ({reason})"),
                           {{"file", name}, {"reason", png.image.message}}));
  }
  Surface picture(width, height);
  const std::uint8_t* in = rgb.data();
  for (int y = 0; y < height; ++y) {
    std::uint32_t* out = picture.row(y);
    for (int x = 0; x < width; ++x, in += 3) {
      out[x] = std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2];
    }
  }
  return picture;
}

bool has_png_signature(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return bytes.size() >= sizeof kPngSignature &&
         std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes.begin());
}

}  // namespace

std::optional<PictureSize> png_size(std::span<const std::uint8_t> bytes) {
  if (!has_png_signature(bytes)) return std::nullopt;
  PngImage png;
  if (png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size()) == 0) {
    return std::nullopt;
  }
  return PictureSize{png.image.width, png.image.height};
}

Surface decode_picture(std::span<const std::uint8_t> bytes, const std::string& name) {
  if (has_png_signature(bytes)) return decode_png(bytes, name);
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
    try {
      BmpPicture bmp = decode_bmp(bytes);
      check_picture_size(bmp.surface.width(), bmp.surface.height(), name);
      return std::move(bmp.surface);
    } catch (const PictureError& error) {
      // The decoder's own words say what is wrong; the sentence around them is the user's.
      throw BadInput(fill_in(tr("{file}: not a readable BMP picture ({reason})"),
                             {{"file", name}, {"reason", error.what()}}));
    }
  }
  throw BadInput(fill_in(tr("{file}: not a PNG or BMP picture"), {{"file", name}}));
}

Surface read_picture_file(const std::string& path) {
  const auto cannot_read = [&](const std::string& reason) {
    return BadInput(
        fill_in(tr("cannot read {file}: {reason}"), {{"file", path}, {"reason", reason}}));
  };
  const auto refused = [&](const char* sentence) {
    return BadInput(fill_in(tr(sentence), {{"file", path}}));
  };
  // Without waiting: a named pipe with no writer would block the open for ever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw cannot_read(std::strerror(errno));
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(::fdopen(fd, "rb"), &std::fclose);
  if (!file) {
    const std::string reason = std::strerror(errno);
    ::close(fd);
    throw cannot_read(reason);
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) throw cannot_read(std::strerror(errno));
  // A pipe or a device could wait or go on for ever; a picture is a file.
  if (!S_ISREG(info.st_mode)) throw refused(tr_noop("{file}: not a regular file"));
  if (static_cast<std::uintmax_t>(info.st_size) > kMaxPictureFileBytes) {
    throw refused(tr_noop("{file}: file too large"));
  }
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  for (;;) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (bytes.size() > kMaxPictureFileBytes) throw refused(tr_noop("{file}: file too large"));
    if (got < sizeof chunk) break;
  }
  if (std::ferror(file.get())) throw cannot_read(std::strerror(errno));
  if (bytes.empty()) throw refused(tr_noop("{file}: empty file, not a picture"));
  return decode_picture(bytes, path);
}

}  // namespace nagiroo
