/*
 * Lays the finished art out in enlarged PNG pictures for viewing. Each view is composed in a
 * Picture, an RGB canvas in memory, which write_png then saves through libpng. Sheet cells hold
 * palette indices and go through colour_of, while mascots and icons are copied as RGB. Transparent
 * pixels are replaced by black, a checkerboard, a grid or a made-up desktop, so edges and holes
 * can be judged. The drawing helpers do no clipping, so every canvas size must agree with the
 * positions computed for its contents.
 */
#include "contact_sheet.h"

#include <png.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace art {

namespace {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;

  Picture(int w, int h, Rgb fill)
      : width(w), height(h), pixels(static_cast<std::size_t>(w * h), fill) {}
  // Pixels are stored row by row from the top. There is no bounds check, so callers must keep x
  // and y inside the picture.
  Rgb& at(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

void write_png(const std::filesystem::path& path, const Picture& picture) {
  std::FILE* file = std::fopen(path.string().c_str(), "wb");
  if (!file) throw std::runtime_error("cannot write " + path.string());
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point, where setjmp then returns non-zero. The
  // branch releases the libpng structs and the file before throwing.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    throw std::runtime_error("libpng failed on " + path.string());
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Three bytes per pixel in R, G, B order, matching the 8-bit RGB format declared above; PNG rows
  // need no padding.
  std::vector<png_byte> row(static_cast<std::size_t>(picture.width) * 3);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const Rgb& c = picture.pixels[static_cast<std::size_t>(y * picture.width + x)];
      row[static_cast<std::size_t>(3 * x)] = c.r;
      row[static_cast<std::size_t>(3 * x + 1)] = c.g;
      row[static_cast<std::size_t>(3 * x + 2)] = c.b;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

// A desktop of the saver's era: teal, a few icons, a window with a title bar and text.
Rgb desktop(int x, int y) {
  const Rgb teal{0, 128, 128};
  // The scene repeats every 260 by 190 pixels, so any canvas size is covered. All tests below use
  // the position within one tile.
  const int wx = x % 260, wy = y % 190;
  if (wx >= 40 && wx < 230 && wy >= 30 && wy < 170) {
    if (wy < 46) return wx < 228 ? Rgb{0, 0, 128} : Rgb{192, 192, 192};
    if (wx < 42 || wx >= 228 || wy >= 168) return {192, 192, 192};
    // Text lines start every 12 rows and are three rows thick. The multiplication varies their
    // length from row to row: at wy = 62, 62 * 37 % 150 is 44, so columns 51 to 93 are black,
    // while wy = 63 gives 81 and reaches column 130.
    if ((wy - 50) % 12 < 3 && wx > 50 && wx < 50 + ((wy * 37) % 150)) return {0, 0, 0};
    return {255, 255, 255};
  }
  if (wx >= 8 && wx < 28 && wy >= 40 && wy < 60) return {255, 255, 0};
  if (wx >= 8 && wx < 28 && wy >= 90 && wy < 110) return {192, 192, 192};
  return teal;
}

Rgb colour_of(const RenderedSheet& sheet, int p) {
  // The walker has its own white entry 5, so the palette is chosen by sheet name; renaming that
  // sheet would bring back the tan of sheet_palette. p must be a real palette index, which is why
  // callers handle kNoColour first.
  const std::vector<Rgb> palette = sheet.name == "walker" ? walker_palette() : sheet_palette();
  return palette[static_cast<std::size_t>(p)];
}

void draw_sheet(Picture& out, const RenderedSheet& sheet, int zoom, int gap, int top,
                bool over_desktop) {
  for (std::size_t f = 0; f < sheet.cells.size(); ++f) {
    const Cell& cell = sheet.cells[f];
    // The step uses the cell's own width, while write_contact_sheets sizes the canvas and places
    // the numbers by sheet.cell. The two must be equal for frames and labels to line up.
    const int left = gap + static_cast<int>(f) * (cell.width * zoom + gap);
    for (int y = 0; y < cell.height * zoom; ++y) {
      for (int x = 0; x < cell.width * zoom; ++x) {
        // Integer division repeats each source pixel in a zoom by zoom block, which keeps the
        // edges hard.
        const int p = cell.at(x / zoom, y / zoom);
        Rgb c;
        if (p != kNoColour) {
          c = colour_of(sheet, p);
        } else if (over_desktop) {
          // Sampled at canvas coordinates and not at cell coordinates, so the desktop runs on
          // unbroken behind neighbouring frames.
          c = desktop(left + x, top + y);
        } else {
          c = {0, 0, 0};
        }
        out.at(left + x, top + y) = c;
      }
    }
  }
}

// Frame numbers in a 3x5 pixel font, drawn `zoom` times enlarged.
void draw_number(Picture& out, int number, int left, int top, int zoom, Rgb colour) {
  static constexpr const char* kDigits[10][5] = {
      {"xxx", "x.x", "x.x", "x.x", "xxx"}, {".x.", "xx.", ".x.", ".x.", "xxx"},
      {"xxx", "..x", "xxx", "x..", "xxx"}, {"xxx", "..x", "xxx", "..x", "xxx"},
      {"x.x", "x.x", "xxx", "..x", "..x"}, {"xxx", "x..", "xxx", "..x", "xxx"},
      {"xxx", "x..", "xxx", "x.x", "xxx"}, {"xxx", "..x", "..x", "..x", "..x"},
      {"xxx", "x.x", "xxx", "x.x", "xxx"}, {"xxx", "x.x", "xxx", "..x", "xxx"}};
  const std::string text = std::to_string(number);
  for (std::size_t c = 0; c < text.size(); ++c) {
    // Relies on every character being a digit, so number must not be negative: a minus sign would
    // index outside the table.
    const auto& glyph = kDigits[text[c] - '0'];
    for (int y = 0; y < 5 * zoom; ++y) {
      for (int x = 0; x < 3 * zoom; ++x) {
        if (glyph[y / zoom][x / zoom] != 'x') continue;
        // Digits are three columns wide and advance by four, leaving one blank column. At zoom 2
        // that is 6 pixels of digit in a step of 8.
        out.at(left + static_cast<int>(c) * 4 * zoom + x, top + y) = colour;
      }
    }
  }
}

// Enlarges a square picture of size by size pixels; pixels must hold size * size entries in row
// order.
void blit_scaled(Picture& out, const std::vector<Rgb>& pixels, int size, int zoom, int left,
                 int top) {
  for (int y = 0; y < size * zoom; ++y) {
    for (int x = 0; x < size * zoom; ++x) {
      out.at(left + x, top + y) = pixels[static_cast<std::size_t>((y / zoom) * size + x / zoom)];
    }
  }
}

}  // namespace

void write_contact_sheets(const Art& art, const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  constexpr int kZoom = 3;
  constexpr int kGap = 6;
  constexpr int kLabel = 14;  // the row of frame numbers
  const Rgb frame_colour{64, 64, 64};
  for (const RenderedSheet* sheet : {&art.rider, &art.wipeout_r, &art.wipeout_l, &art.walker}) {
    const int n = static_cast<int>(sheet->cells.size());
    const int w = kGap + n * (sheet->cell * kZoom + kGap);
    // Room for the labels and two rows of frames, black above and desktop below. With cells of 40,
    // h is 14 + 6 + 2 * 126 = 272: the rows start at 20 and 146, and the last one ends 6 pixels
    // above the bottom.
    const int h = kLabel + kGap + 2 * (sheet->cell * kZoom + kGap);
    Picture out(w, h, frame_colour);
    for (int f = 0; f < n; ++f) {
      // At zoom 2 the digits are 10 pixels tall and start at 6, so they end at 16, clear of the
      // frames that begin at 20.
      draw_number(out, f, kGap + f * (sheet->cell * kZoom + kGap), kGap, 2, {230, 230, 230});
    }
    draw_sheet(out, *sheet, kZoom, kGap, kLabel + kGap, false);
    draw_sheet(out, *sheet, kZoom, kGap, kLabel + 2 * kGap + sheet->cell * kZoom, true);
    write_png(dir / (sheet->name + ".png"), out);
  }

  constexpr int kBig = 6;
  const int m = kMascotSize * kBig;
  const int icon = 32 * kBig;
  // Two mascots of 294 pixels and two icon views of 192, with gaps of 6, make 1002 by 306. The
  // second icon view starts at 804 and ends at 996, leaving the right-hand gap.
  Picture out(kGap + 2 * (m + kGap) + 2 * (icon + kGap), kGap + m + kGap, frame_colour);
  blit_scaled(out, art.mascot_1, kMascotSize, kBig, kGap, kGap);
  blit_scaled(out, art.mascot_2, kMascotSize, kBig, 2 * kGap + m, kGap);
  const std::vector<Rgb> palette = icon_palette();
  for (int view = 0; view < 2; ++view) {
    std::vector<Rgb> pixels;
    for (std::size_t i = 0; i < art.icon.indices.size(); ++i) {
      const int x = static_cast<int>(i % 32), y = static_cast<int>(i / 32);
      // The ground is chosen per icon pixel, before enlargement. The checkerboard therefore has
      // squares of 4 icon pixels, and the desktop is sampled at every fourth pixel so that a
      // larger part of it fits behind the icon.
      Rgb ground = view == 0 ? (((x / 4 + y / 4) % 2) ? Rgb{204, 204, 204} : Rgb{255, 255, 255})
                             : desktop(x * 4, y * 4 + 100);
      pixels.push_back(art.icon.transparent[i] ? ground : palette[art.icon.indices[i]]);
    }
    blit_scaled(out, pixels, 32, kBig, 3 * kGap + 2 * m + view * (icon + kGap), kGap);
  }
  write_png(dir / "mascots_and_icon.png", out);

  // Every size of the icon as the shell shows it, side by side at its own size, over a
  // checkerboard (top) and a desktop (bottom).
  int width = kGap;
  // Must add up the same steps as the drawing loop below. For sizes 32, 16, 24, 48 and 256 the
  // width is 6 + 376 + 5 * 6 = 412.
  for (const AlphaPicture& picture : art.icon_sizes) width += picture.size + kGap;
  Picture sizes(width, kGap + 2 * (256 + kGap), frame_colour);
  for (int view = 0; view < 2; ++view) {
    const int top = kGap + view * (256 + kGap);
    int left = kGap;
    for (const AlphaPicture& picture : art.icon_sizes) {
      // 256 is the height reserved for each view, so no size may exceed it. A 16-pixel icon starts
      // 240 rows below top.
      const int base = top + 256 - picture.size;  // bottoms aligned
      for (int y = 0; y < picture.size; ++y) {
        for (int x = 0; x < picture.size; ++x) {
          const auto i = static_cast<std::size_t>(y * picture.size + x);
          const Rgb ground = view == 0
                                 ? (((x / 4 + y / 4) % 2) ? Rgb{204, 204, 204} : Rgb{255, 255, 255})
                                 : desktop(left + x, base + y);
          // Alpha is treated as on or off: any non-zero value shows the full colour, with no
          // blending.
          sizes.at(left + x, base + y) = picture.alpha[i] == 0 ? ground : picture.colour[i];
        }
      }
      left += picture.size + kGap;
    }
  }
  write_png(dir / "icon_sizes.png", sizes);
}

void write_frame_closeups(const Art& art, const std::filesystem::path& dir, int zoom) {
  std::filesystem::create_directories(dir);
  for (const RenderedSheet* sheet : {&art.rider, &art.wipeout_r, &art.wipeout_l, &art.walker}) {
    for (std::size_t f = 0; f < sheet->cells.size(); ++f) {
      const Cell& cell = sheet->cells[f];
      Picture out(cell.width * zoom, cell.height * zoom, {0, 0, 0});
      for (int y = 0; y < cell.height * zoom; ++y) {
        for (int x = 0; x < cell.width * zoom; ++x) {
          const int p = cell.at(x / zoom, y / zoom);
          // Marks the first row and column of each enlarged pixel. The lines appear only where the
          // cell is transparent, so painted colours stay unaltered while empty pixels can still be
          // counted.
          const bool grid = (x % zoom == 0) || (y % zoom == 0);
          out.at(x, y) =
              p != kNoColour ? colour_of(*sheet, p) : (grid ? Rgb{70, 70, 90} : Rgb{40, 40, 56});
        }
      }
      write_png(dir / (sheet->name + "_" + std::to_string(f) + ".png"), out);
    }
  }
}

}  // namespace art
