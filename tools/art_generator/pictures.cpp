// The pictures outside the sheets: the dialog's waving mascot, the program icon and the
// invisible cursor.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "art.h"
#include "bear.h"

namespace art {

namespace {

// Both ends are included, so the swap covers 18 rows. mascot_picture accepts a mapping only if the
// two poses are identical outside this band.
constexpr int kArmRowsFirst = 11;
constexpr int kArmRowsLast = 28;

// The flag mirrors the hands about the pelvis at {49, 60}: true puts hand_r at {65, 26} and hand_l
// at {36, 50}, false puts hand_l at {33, 26} and hand_r at {62, 50}.
Figure mascot_figure(bool right_arm_raised) {
  Figure f;
  f.shade_fur = false;  // too small for shading
  Pen pen(f);
  pen.xform.scale = 0.5;
  bear::board(pen, {49, 44}, -90, 82, 26);
  bear::Body b;
  b.pelvis = {49, 60};
  b.head.back = true;  // no face
  b.head.ear_scale = 1.35;
  b.belly = kNoColour;
  b.arm_scale = 0.78;
  const Vec raised{16, -34};
  const Vec hanging{13, -10};
  b.hand_r = b.pelvis + (right_arm_raised ? raised : hanging);
  b.hand_l = b.pelvis + (right_arm_raised ? Vec{-hanging.x, hanging.y} : Vec{-raised.x, raised.y});
  b.elbow_r = right_arm_raised ? 1 : -1;
  b.elbow_l = right_arm_raised ? 1 : -1;
  b.foot_l = b.pelvis + Vec{-11, 21};
  b.foot_r = b.pelvis + Vec{11, 21};
  bear::body(pen, b);
  return f;
}

std::vector<Rgb> to_rgb(const Cell& cell) {
  const std::vector<Rgb> palette = sheet_palette();
  std::vector<Rgb> out;
  for (int p : cell.pixels) {
    // Transparent pixels are stored as -1, which is no palette index, so they must be replaced
    // before the cast.
    out.push_back(p == kNoColour ? kMascotGround : palette[static_cast<std::size_t>(p)]);
  }
  return out;
}

// The standing pose, with rows 11 to 28 taken from the waving pose for the second picture.
Cell composite_of(const Figure& standing, const Figure& waving, const Mapping& m, bool first) {
  Cell cell = render(standing, m, kMascotSize, kMascotSize);
  if (!first) {
    const Cell other = render(waving, m, kMascotSize, kMascotSize);
    for (int y = kArmRowsFirst; y <= kArmRowsLast; ++y) {
      for (int x = 0; x < kMascotSize; ++x) cell.at(x, y) = other.at(x, y);
    }
  }
  return cell;
}

}  // namespace

std::vector<Rgb> mascot_picture(bool right_arm_raised) {
  // Extent lists x0, x1, y0, y1 with both ends included: 29 columns by 43 rows.
  const Extent target{10, 38, 2, 44};
  // Fitted on both poses at once, so that the same mapping serves the two pictures.
  const Figure first = mascot_figure(true);
  Figure both = first;
  const Figure waving = mascot_figure(false);
  const int groups = static_cast<int>(both.groups.size());
  both.groups.insert(both.groups.end(), waving.groups.begin(), waving.groups.end());
  // Group numbers index the figure's own list, so the second pose's shapes are renumbered to
  // follow the first: with 6 groups in the first, group 2 becomes 8. Its decals are left out
  // because they cannot change the opaque extent.
  for (Shape s : waving.shapes) {
    s.group += groups;
    both.shapes.push_back(s);
  }
  const Mapping fitted = fit(both, target, kMascotSize, kMascotSize);
  // The grid rarely splits a symmetric figure evenly: nudge the fit until both span the box.
  for (int i = 0; i < 21 * 21; ++i) {
    // Tries shifts of -0.5 to 0.5 pixels and stretches of 0.96 to 1.04, horizontally only; the
    // plain fit comes up at i = 220. The first match wins, and the search order does not depend on
    // right_arm_raised, so both pictures get the same mapping.
    Mapping m = fitted;
    const double shift = (i % 21 - 10) * 0.05;
    const double stretch = 1 + (i / 21 - 10) * 0.004;
    m.ox += shift - (stretch - 1) * kMascotSize / 2.0;
    m.sx *= stretch;
    const Cell one = composite_of(first, waving, m, true);
    const Cell two = composite_of(first, waving, m, false);
    // The waving pose drawn whole must be the composite: its arms stay inside the arm rows.
    const bool arms_inside = render(waving, m, kMascotSize, kMascotSize).pixels == two.pixels;
    if (arms_inside && opaque_extent(one) == target && opaque_extent(two) == target) {
      return to_rgb(right_arm_raised ? one : two);
    }
  }
  const Cell one = composite_of(first, waving, fitted, true);
  const Cell two = composite_of(first, waving, fitted, false);
  throw std::runtime_error("the mascots miss their box: " + to_string(*opaque_extent(one)) +
                           " and " + to_string(*opaque_extent(two)));
}

std::vector<Rgb> icon_palette() {
  return {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
          {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
          {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
          {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
}

namespace {

// The icon's drawing in a 32 x 32 frame, on `size` pixels: figure units are pixels at 32, and
// the whisker dots grow with the size, as everything else does.
Cell program_icon_cell(int size) {
  constexpr int kIconBlack = 0, kDarkRed = 1, kSilver = 7, kRed = 9, kWhite = 15;
  const double scale = size / 32.0;
  Figure f;
  Pen pen(f);
  const int ear_l = pen.begin_part(kIconBlack);
  pen.circle({7.5, 8.0}, 5.6, kWhite);
  const int ear_r = pen.begin_part(kIconBlack);
  pen.circle({24.5, 8.0}, 5.6, kWhite);
  const int face = pen.begin_part(kIconBlack);
  pen.ellipse({16, 17.2}, 13.4, 12.4, 0, kWhite);
  const int muzzle = pen.begin_part(kIconBlack);
  pen.ellipse({16, 22.6}, 7.4, 6.0, 0, kWhite);

  pen.decal_ellipse({7.2, 7.8}, 3.0, 3.0, 0, kSilver, ear_l);
  pen.decal_ellipse({24.8, 7.8}, 3.0, 3.0, 0, kSilver, ear_r);
  for (double x : {10.6, 21.4}) {
    pen.decal_ellipse({x, 13.6}, 2.7, 3.5, 0, kIconBlack, face);
    pen.decal_ellipse({x + 0.9, 12.4}, 0.95, 1.1, 0, kWhite, face);
  }
  pen.decal_ellipse({16, 18.9}, 2.6, 1.7, 0, kIconBlack, muzzle);
  pen.decal_ellipse({16, 24.4}, 3.9, 3.3, 0, kIconBlack, muzzle);
  pen.decal_ellipse({16, 24.2}, 2.9, 2.4, 0, kDarkRed, muzzle);
  pen.decal_ellipse({16, 25.9}, 2.4, 1.3, 0, kRed, muzzle);
  // Whisker dots on the muzzle, a short whisker from each cheek.
  const auto dot_side = static_cast<std::size_t>(std::max(1L, std::lround(scale)));
  const std::vector<std::string> dot(dot_side, std::string(dot_side, 'x'));
  for (double x : {11.0, 13.0, 19.0, 21.0}) {
    pen.decal_dot({x, 21.0}, dot, kIconBlack, muzzle);
  }
  pen.decal_line({9.2, 22.8}, {6.0, 22.2}, kIconBlack, -1);
  pen.decal_line({22.8, 22.8}, {26.0, 22.2}, kIconBlack, -1);
  return render(f, Mapping{scale, scale, 0, 0}, size, size);
}

}  // namespace

IconImage program_icon() {
  const Cell cell = program_icon_cell(32);
  IconImage icon;
  icon.palette = icon_palette();
  for (int p : cell.pixels) {
    icon.indices.push_back(static_cast<std::uint8_t>(p == kNoColour ? 0 : p));
    icon.transparent.push_back(p == kNoColour);
  }
  return icon;
}

AlphaPicture program_icon_picture(int size) {
  if (size < 16 || size > 512) throw std::invalid_argument("icon sizes run from 16 to 512");
  const Cell cell = program_icon_cell(size);
  const std::vector<Rgb> palette = icon_palette();
  AlphaPicture picture;
  picture.size = size;
  for (int p : cell.pixels) {
    picture.colour.push_back(p == kNoColour ? Rgb{} : palette[static_cast<std::size_t>(p)]);
    picture.alpha.push_back(p == kNoColour ? 0 : 255);
  }
  return picture;
}

Bytes program_icon_png(int size) {
  return png_file(program_icon_picture(size));
}

// Every pixel is flagged transparent; index 0 merely fills the 32 x 32 array.
IconImage invisible_cursor() {
  IconImage cursor;
  cursor.palette = icon_palette();
  cursor.indices.assign(32 * 32, 0);
  cursor.transparent.assign(32 * 32, true);
  return cursor;
}

}  // namespace art
