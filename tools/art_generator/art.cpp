/*
 * Renders the sprite sheets, flattens each into a strip of palette indices with an opacity flag
 * per pixel, and encodes every strip as an image bitmap and a matching mask bitmap. The mascots,
 * icons and cursor are then added to the same list of named byte buffers. generate_art drives the
 * order: render, check colours, encode. The checks come before encoding because the bitmap packer
 * shifts indices into place without range checks. Nothing is written to disk; the caller gets
 * pictures and encoded bytes together in Art.
 */
#include "art.h"

#include <set>
#include <stdexcept>

namespace art {

namespace {

// Index given to pixels no cell paints. Entry 6 is the first of the white entries that
// sheet_palette adds after its six drawing colours, so the background cannot be mistaken for one
// of those.
constexpr std::uint8_t kSheetBackground = 6;
// The walker may use only colours 0 to 4, which leaves entry 5 free; walker_palette turns it white
// to match.
constexpr std::uint8_t kWalkerBackground = 5;

struct SheetIndices {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> image;
  std::vector<bool> opaque;
};

// Lays the cells side by side in one row-major strip. With cells of 40 and three frames the strip
// is 120 wide, so pixel (3, 1) of frame 2 lands at 1 * 120 + 2 * 40 + 3 = 203. A cell must not
// exceed sheet.cell in either direction, or its pixels run into a neighbour.
SheetIndices sheet_indices(const RenderedSheet& sheet, std::uint8_t background) {
  SheetIndices out;
  out.width = sheet.cell * static_cast<int>(sheet.cells.size());
  out.height = sheet.cell;
  out.image.assign(static_cast<std::size_t>(out.width * out.height), background);
  out.opaque.assign(out.image.size(), false);
  for (std::size_t f = 0; f < sheet.cells.size(); ++f) {
    const Cell& cell = sheet.cells[f];
    for (int y = 0; y < cell.height; ++y) {
      for (int x = 0; x < cell.width; ++x) {
        const int p = cell.at(x, y);
        if (p == kNoColour) continue;
        const std::size_t i =
            static_cast<std::size_t>(y * out.width + static_cast<int>(f) * sheet.cell + x);
        out.image[i] = static_cast<std::uint8_t>(p);
        out.opaque[i] = true;
      }
    }
  }
  return out;
}

std::vector<std::uint8_t> one_bit_mask(const SheetIndices& s) {
  std::vector<std::uint8_t> mask;
  // 0 selects black in kMaskPalette and marks an opaque pixel; 1 selects white and marks a
  // transparent one.
  for (bool o : s.opaque) mask.push_back(o ? 0 : 1);
  return mask;
}

const std::vector<Rgb> kMaskPalette{{0, 0, 0}, {255, 255, 255}};

// Which colours each sheet's opaque pixels may use; opaque white only where it belongs.
void check_colours(const RenderedSheet& sheet, const std::set<int>& allowed,
                   const std::set<std::size_t>& white_frames) {
  for (std::size_t f = 0; f < sheet.cells.size(); ++f) {
    for (int p : sheet.cells[f].pixels) {
      if (p == kNoColour) continue;
      const bool white_here = p == kOpaqueWhite && white_frames.contains(f);
      if (!allowed.contains(p) && !white_here) {
        throw std::runtime_error(sheet.name + " frame " + std::to_string(f) + " uses colour " +
                                 std::to_string(p));
      }
    }
  }
}

}  // namespace

std::vector<Rgb> sheet_palette() {
  std::vector<Rgb> p{{0, 0, 0},      {0, 0, 255},     {0, 255, 255},
                     {165, 132, 90}, {189, 165, 115}, {214, 181, 132}};
  // palette_bmp accepts exactly 16 entries at 4 bits per pixel, so entries 6 to 15 are filled with
  // white.
  p.resize(16, Rgb{255, 255, 255});
  return p;
}

std::vector<Rgb> walker_palette() {
  std::vector<Rgb> p = sheet_palette();
  p[5] = {255, 255, 255};
  return p;
}

Art generate_art(std::vector<std::string>* problems) {
  Art art;
  art.rider = render_sheet(rider_plan(), problems);
  art.wipeout_r = render_sheet(wipeout_right_plan(), problems);
  art.wipeout_l = mirror_wipeout(art.wipeout_r);
  art.walker = render_sheet(walker_plan(), problems);

  // For the rider, opaque white passes only in frames 8, 10 and 11; in frame 9 it throws.
  check_colours(art.rider, {0, 1, 2, 3, 4, 5}, {8, 10, 11});
  check_colours(art.wipeout_r, {0, 1, 2, 3, 4, 5}, {});
  check_colours(art.walker, {0, 1, 2, 3, 4}, {});

  const SheetIndices rider = sheet_indices(art.rider, kSheetBackground);
  std::vector<Rgb> rider_mask_palette(16, Rgb{255, 255, 255});
  // The rider's mask is its own index image under another palette: drawing colours 0 to 5 show
  // black, everything from 6 up shows white.
  for (std::size_t i = 0; i < 6; ++i) rider_mask_palette[i] = {0, 0, 0};
  std::vector<std::uint8_t> rider_mask = rider.image;
  for (std::size_t i = 0; i < rider_mask.size(); ++i) {
    // Without this step an opaque pixel with an index of 6 or more would look white in the mask,
    // just like the background; index 0 makes it black.
    if (rider.opaque[i] && rider_mask[i] >= 6) rider_mask[i] = 0;  // opaque white
  }
  art.files.push_back(
      {"rider_image.bmp", palette_bmp(rider.width, rider.height, 4, sheet_palette(), rider.image)});
  art.files.push_back({"rider_mask.bmp",
                       palette_bmp(rider.width, rider.height, 4, rider_mask_palette, rider_mask)});

  for (const RenderedSheet* sheet : {&art.wipeout_r, &art.wipeout_l}) {
    const SheetIndices s = sheet_indices(*sheet, kSheetBackground);
    art.files.push_back(
        {sheet->name + "_image.bmp", palette_bmp(s.width, s.height, 4, sheet_palette(), s.image)});
    art.files.push_back({sheet->name + "_mask.bmp",
                         palette_bmp(s.width, s.height, 1, kMaskPalette, one_bit_mask(s))});
  }

  const SheetIndices walker = sheet_indices(art.walker, kWalkerBackground);
  art.files.push_back({"walker_image.bmp", palette_bmp(walker.width, walker.height, 4,
                                                       walker_palette(), walker.image)});
  art.files.push_back({"walker_mask.bmp", palette_bmp(walker.width, walker.height, 1, kMaskPalette,
                                                      one_bit_mask(walker))});

  art.mascot_1 = mascot_picture(true);
  art.mascot_2 = mascot_picture(false);
  art.files.push_back({"mascot_1.bmp", rgb_bmp(kMascotSize, kMascotSize, art.mascot_1)});
  art.files.push_back({"mascot_2.bmp", rgb_bmp(kMascotSize, kMascotSize, art.mascot_2)});

  art.icon = program_icon();
  for (int size : kIconSizes) art.icon_sizes.push_back(program_icon_picture(size));
  art.files.push_back({"nagiroo.ico", icon_file(art.icon_sizes)});
  for (const int size : kWebIconSizes) {
    art.files.push_back({"nagiroo-" + std::to_string(size) + ".png", program_icon_png(size)});
  }
  art.files.push_back({"cursor_invisible.cur", cursor_file(invisible_cursor(), 0, 0)});
  return art;
}

}  // namespace art
