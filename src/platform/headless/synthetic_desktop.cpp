/*
 * Paints a 1990s desktop in which everything beyond the ground colour is made of filled
 * rectangles. draw_synthetic_desktop works from back to front: the ground, the icons, the folder
 * window, the text window over it, then the taskbar. Later shapes cover earlier ones, so the order
 * of the calls is the stacking order. Nothing is random or kept between calls, so a given screen
 * size gives the same picture each time.
 */
#include "platform/headless/synthetic_desktop.h"

#include <algorithm>
#include <array>

namespace nagiroo {
namespace {

constexpr std::uint32_t kTeal = 0x008080;
constexpr std::uint32_t kFace = 0xC0C0C0;
constexpr std::uint32_t kShadow = 0x808080;
constexpr std::uint32_t kNavy = 0x000080;
constexpr std::uint32_t kYellow = 0xFFFF00;
constexpr std::uint32_t kOlive = 0x808000;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kRed = 0x800000;
constexpr std::uint32_t kGreen = 0x008000;

// The rectangle is cut to the surface before any row is touched, so callers may place shapes
// partly off a small screen.
void fill_rect(Surface& s, int x, int y, int w, int h, std::uint32_t colour) {
  const Rect r = intersect({x, y, w, h}, s.bounds());
  for (int row = r.y; row < r.y + r.h; ++row) {
    std::fill_n(s.row(row) + r.x, r.w, colour);
  }
}

// A raised (or, with `sunken`, pressed-in) box with the two-pixel edges of the era.
void bevel_box(Surface& s, int x, int y, int w, int h, bool sunken = false) {
  const std::uint32_t light = sunken ? kShadow : kWhite;
  const std::uint32_t dark = sunken ? kWhite : kBlack;
  // Four nested fills, each leaving one-pixel strips of the one before. Raised, that gives black
  // at the right and bottom, white at the left and top, and a grey strip just inside the black.
  // Sunken swaps the outer colours, and the inner strip vanishes because it is drawn in kFace.
  fill_rect(s, x, y, w, h, dark);
  fill_rect(s, x, y, w - 1, h - 1, light);
  fill_rect(s, x + 1, y + 1, w - 2, h - 2, sunken ? kFace : kShadow);
  fill_rect(s, x + 1, y + 1, w - 3, h - 3, kFace);
}

// A line of "text": words of a few widths in `colour`, 2 pixels apart, 5 pixels high.
void text_line(Surface& s, int x, int y, int max_width, int seed, std::uint32_t colour) {
  static constexpr std::array<int, 7> kWordWidths{18, 31, 12, 24, 40, 9, 27};
  int at = 0;
  // Steps of 3 through 7 widths use each width once before one repeats. With seed 0 and max_width
  // 44 the first word is 18 wide, the next starts at 23 and is cut from 24 to 21, and the line
  // ends. The seed must not be negative, or the index would leave the array.
  for (int word = 0; at < max_width; ++word) {
    const int w =
        std::min(kWordWidths[static_cast<std::size_t>((seed + word * 3) % 7)], max_width - at);
    fill_rect(s, x + at, y, w, 5, colour);
    at += w + 5;
  }
}

void folder_icon(Surface& s, int x, int y) {
  fill_rect(s, x + 2, y + 6, 12, 4, kOlive);
  fill_rect(s, x + 2, y + 9, 28, 19, kOlive);
  fill_rect(s, x + 3, y + 11, 26, 16, kYellow);
}

void computer_icon(Surface& s, int x, int y) {
  fill_rect(s, x + 3, y + 1, 26, 20, kBlack);
  fill_rect(s, x + 4, y + 2, 24, 18, kFace);
  fill_rect(s, x + 7, y + 4, 18, 13, kBlack);
  fill_rect(s, x + 8, y + 5, 16, 11, kTeal);
  fill_rect(s, x + 10, y + 21, 12, 3, kShadow);
  fill_rect(s, x + 4, y + 24, 24, 6, kFace);
  fill_rect(s, x + 4, y + 29, 24, 1, kBlack);
}

void bin_icon(Surface& s, int x, int y) {
  fill_rect(s, x + 7, y + 3, 18, 3, kShadow);
  fill_rect(s, x + 8, y + 6, 16, 24, kBlack);
  fill_rect(s, x + 9, y + 7, 14, 22, kFace);
  for (int i = 0; i < 3; ++i) fill_rect(s, x + 11 + i * 4, y + 9, 2, 18, kShadow);
}

void network_icon(Surface& s, int x, int y) {
  // Drawn 4 pixels higher than its own place, the computer ends at y + 26, where the cable starts.
  computer_icon(s, x - 3, y - 4);
  fill_rect(s, x + 14, y + 26, 2, 6, kBlack);
  fill_rect(s, x + 2, y + 31, 28, 1, kBlack);
}

void desktop_icons(Surface& s) {
  using Icon = void (*)(Surface&, int, int);
  static constexpr std::array<Icon, 5> kIcons{computer_icon, bin_icon, folder_icon, network_icon,
                                              folder_icon};
  for (std::size_t i = 0; i < kIcons.size(); ++i) {
    const int x = 20;
    const int y = 16 + static_cast<int>(i) * 72;
    kIcons[i](s, x, y);
    // The index is also the seed, so each label starts with a word of another width.
    text_line(s, x - 6, y + 38, 44, static_cast<int>(i), kWhite);
  }
}

void window_frame(Surface& s, int x, int y, int w, int h, bool active) {
  bevel_box(s, x, y, w, h);
  fill_rect(s, x + 3, y + 3, w - 6, 18, active ? kNavy : kShadow);
  // The width limit keeps the title at least 8 pixels clear of the leftmost button: it ends at x +
  // w - 66 at the latest, and that button starts at x + w - 58.
  text_line(s, x + 24, y + 9, std::min(120, w - 90), x, active ? kWhite : kFace);
  fill_rect(s, x + 6, y + 5, 14, 14, active ? kYellow : kFace);  // the window's icon
  for (int button = 0; button < 3; ++button) {
    const int bx = x + w - 22 - button * 18;
    bevel_box(s, bx, y + 5, 16, 14);
    fill_rect(s, bx + 4, y + 12, 7, 2, kBlack);
  }
  text_line(s, x + 8, y + 27, std::min(180, w - 16), 2, kBlack);  // menu bar
}

void text_window(Surface& s, int x, int y, int w, int h) {
  window_frame(s, x, y, w, h, true);
  bevel_box(s, x + 4, y + 38, w - 8, h - 42, true);
  fill_rect(s, x + 6, y + 40, w - 12, h - 46, kWhite);
  // At a height of 240 this gives 15 lines, the last at y + 216.
  for (int line = 0; y + 48 + line * 12 < y + h - 14; ++line) {
    // The widths repeat every four lines: 300, 270, 240 and 210 in a window 340 wide. In one 120
    // wide the fourth would be -10, hence the max.
    text_line(s, x + 12, y + 48 + line * 12, std::max(0, w - 40 - (line % 4) * 30), line, kBlack);
  }
}

void folder_window(Surface& s, int x, int y, int w, int h) {
  window_frame(s, x, y, w, h, false);
  fill_rect(s, x + 4, y + 38, w - 8, h - 42, kWhite);
  // Only cells that fit whole are drawn: a window of 330 by 210 gets 4 columns and 2 rows, one of
  // 120 by 90 gets none.
  for (int row = 0; y + 46 + row * 60 + 44 < y + h; ++row) {
    for (int col = 0; x + 16 + col * 70 + 40 < x + w; ++col) {
      const int ix = x + 20 + col * 70;
      const int iy = y + 46 + row * 60;
      if ((row + col) % 3 == 2) {
        bin_icon(s, ix, iy);
      } else {
        folder_icon(s, ix, iy);
      }
      text_line(s, ix - 4, iy + 36, 40, row * 5 + col, kBlack);
    }
  }
}

void taskbar(Surface& s) {
  // Must stay equal to the 28 that draw_synthetic_desktop takes off the screen's height.
  const int h = 28;
  const int y = s.height() - h;
  fill_rect(s, 0, y, s.width(), h, kFace);
  fill_rect(s, 0, y + 1, s.width(), 1, kWhite);
  bevel_box(s, 2, y + 4, 54, 22);
  fill_rect(s, 6, y + 8, 6, 6, kRed);
  fill_rect(s, 13, y + 8, 6, 6, kGreen);
  fill_rect(s, 6, y + 15, 6, 6, kBlue);
  fill_rect(s, 13, y + 15, 6, 6, kYellow);
  text_line(s, 23, y + 12, 28, 0, kBlack);
  bevel_box(s, 62, y + 4, 150, 22, true);
  text_line(s, 70, y + 12, 120, 4, kBlack);
  bevel_box(s, s.width() - 66, y + 4, 64, 22, true);
  text_line(s, s.width() - 50, y + 12, 34, 1, kBlack);
}

}  // namespace

void draw_synthetic_desktop(Surface& screen) {
  screen.fill(kTeal);
  desktop_icons(screen);
  const int w = screen.width();
  const int h = screen.height() - 28;
  // Placed in proportion to a 640 x 452 working area.
  const auto sx = [&](int v) { return v * w / 640; };
  // Multiplying before dividing keeps the precision of the integer arithmetic: at 1280 wide,
  // sx(96) is 192.
  const auto sy = [&](int v) { return v * h / 452; };
  // Only the windows scale; icons and bars keep their pixel sizes. The lower limits leave room for
  // the title bar and its buttons: on a screen 160 wide, sx(330) would be 82.
  folder_window(screen, sx(96), sy(28), std::max(120, sx(330)), std::max(90, sy(210)));
  text_window(screen, sx(250), sy(150), std::max(120, sx(340)), std::max(90, sy(240)));
  taskbar(screen);
}

}  // namespace nagiroo
