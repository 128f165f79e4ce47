// Sheets, pictures and a scratch folder for the nagiroo-render tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sprite_sheets.h"
#include "engine/surface.h"
#include "platform/headless/headless_render.h"

namespace nagiroo::test {

// Each cell holds a coloured block (its colour by sheet and frame) with a white dot in it, on a
// transparent ground.
inline void paint_render_sheet(Surface& mask, Surface& image, int cell, int frames,
                               std::uint32_t base) {
  // The sheet is one row of `frames` square cells. White in the mask is the transparent ground, so
  // both pictures start white.
  mask.reset(cell * frames, cell, kWhite);
  image.reset(cell * frames, cell, kWhite);
  for (int f = 0; f < frames; ++f) {
    // Each frame is 8 above the one before: frame 2 of 0xC04000 is 0xC04010. The sum may carry
    // into the next byte, as in frame 14 of 0x4000C0, which is 0x400130.
    const std::uint32_t colour = base + static_cast<std::uint32_t>(f) * 0x000008;
    for (int y = 10; y < cell - 10; ++y) {
      for (int x = 15; x < cell - 15; ++x) {
        mask.set_pixel(f * cell + x, y, kBlack);
        // The dot is white in the image but black in the mask, which tells it from the white
        // ground. (40, 40) lies inside the block for both cell sizes used, 84 and 100.
        image.set_pixel(f * cell + x, y, (x == 40 && y == 40) ? kWhite : colour);
      }
    }
  }
}

inline SpriteSheets make_render_sheets() {
  SpriteSheets sheets;
  paint_render_sheet(sheets.pictures[kRiderMask], sheets.pictures[kRiderImage], 100, 12, 0xC04000);
  paint_render_sheet(sheets.pictures[kWipeoutRMask], sheets.pictures[kWipeoutRImage], 100, 15,
                     0x00A040);
  paint_render_sheet(sheets.pictures[kWipeoutLMask], sheets.pictures[kWipeoutLImage], 100, 15,
                     0x4000C0);
  paint_render_sheet(sheets.pictures[kWalkerMask], sheets.pictures[kWalkerImage], 84, 5, 0xA08000);
  return sheets;
}

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs nagiroo-render in this process with the test sheets.
inline RunResult run_render(std::vector<std::string> args) {
  // The views borrow from `args`, this function's own copy, which lives until render_main has
  // returned.
  std::vector<std::string_view> views(args.begin(), args.end());
  std::ostringstream out;
  std::ostringstream err;
  RunResult result;
  result.status = render_main(views, &make_render_sheets, {out, err, false, false});
  result.out = out.str();
  result.err = err.str();
  return result;
}

// A final newline adds no empty line: "a\n\nb\n" gives "a", "" and "b", and empty text gives no
// lines.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "nagiroo-render-XXXXXX");
    // mkdtemp overwrites the XXXXXX in place, so it needs a writable buffer. ADD_FAILURE serves
    // here because gtest's ASSERT macros cannot be used in a constructor.
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  ~ScratchFolder() {
    // With an error_code, a failed removal is reported there instead of thrown; an exception
    // leaving a destructor would end the program.
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  // A copy's destructor would remove the folder while the other object still uses it.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string file(std::string_view name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

  // Every name in the folder and its sub-folders, relative to it, hidden ones included.
  std::set<std::string> contents() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_)) {
      // Folders are listed as well as files: frames/0.png yields both "frames" and "frames/0.png".
      names.insert(std::filesystem::relative(entry.path(), path_).string());
    }
    return names;
  }

  void write(std::string_view name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream out(file(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::filesystem::path path_;
};

// A 24-bit bottom-up BMP of `picture`.
inline std::vector<std::uint8_t> bmp24_bytes(const Surface& picture) {
  const int w = picture.width();
  const int h = picture.height();
  // BMP rows are padded to a multiple of 4 bytes: a width of 3 needs 9 and takes 12. The zero fill
  // below supplies the padding and the header fields that are not set.
  const int stride = (w * 3 + 3) / 4 * 4;
  const auto size = static_cast<std::uint32_t>(54 + stride * h);
  std::vector<std::uint8_t> bytes(size, 0);
  const auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(w));
  put32(22, static_cast<std::uint32_t>(h));
  bytes[26] = 1;
  bytes[28] = 24;
  put32(34, static_cast<std::uint32_t>(stride * h));
  for (int y = 0; y < h; ++y) {
    // The positive height in the header means bottom row first, so picture row 0 lands last in the
    // file.
    std::uint8_t* row = bytes.data() + 54 + static_cast<std::ptrdiff_t>((h - 1 - y) * stride);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = picture.pixel(x, y);
      // Pixels are 0xRRGGBB and BMP stores blue first: 0x336699 becomes the bytes 99 66 33.
      row[x * 3 + 0] = static_cast<std::uint8_t>(c);
      row[x * 3 + 1] = static_cast<std::uint8_t>(c >> 8);
      row[x * 3 + 2] = static_cast<std::uint8_t>(c >> 16);
    }
  }
  return bytes;
}

// A small picture of a few colours that tells its corners apart.
inline Surface corner_picture(int w, int h) {
  Surface s(w, h, 0x336699);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (x < w / 2 && y < h / 2) s.set_pixel(x, y, 0xFF8800);
      // Drawn after the corner block and over it, so (0, 0) is 0x11EE22, not 0xFF8800.
      if ((x + y) % 7 == 0) s.set_pixel(x, y, 0x11EE22);
    }
  }
  return s;
}

// A file that cannot be opened gives an empty vector, just as an empty file does.
inline std::vector<std::uint8_t> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace nagiroo::test
