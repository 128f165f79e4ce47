// Vector figures (ellipses, capsules, polygons) rasterised without anti-aliasing into palette
// indices, with one-pixel contour lines between parts and a fit of the figure onto a given box.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace art {

struct Vec {
  double x = 0;
  double y = 0;
};
inline Vec operator+(Vec a, Vec b) {
  return {a.x + b.x, a.y + b.y};
}
inline Vec operator-(Vec a, Vec b) {
  return {a.x - b.x, a.y - b.y};
}
inline Vec operator*(Vec a, double s) {
  return {a.x * s, a.y * s};
}
Vec lerp(Vec a, Vec b, double t);
// The point at `length` from `from` in direction `degrees` (0 = right, 90 = down).
Vec polar(Vec from, double degrees, double length);

inline constexpr int kNoColour = -1;

// Palette indices shared by every sheet.
inline constexpr int kBlack = 0;
inline constexpr int kDeck = 1;
inline constexpr int kRim = 2;
inline constexpr int kFurDark = 3;
inline constexpr int kFur = 4;
inline constexpr int kPad = 5;
inline constexpr int kOpaqueWhite = 7;

enum class ShapeKind { Ellipse, Capsule, Polygon };

struct Shape {
  ShapeKind kind = ShapeKind::Ellipse;
  Vec c;                  // ellipse centre
  double rx = 0, ry = 0;  // ellipse radii
  double angle = 0;       // ellipse rotation, radians
  Vec a, b;               // capsule ends
  double ra = 0, rb = 0;  // capsule radii at a and b
  std::vector<Vec> points;
  int group = 0;
  int colour = kFur;

  bool contains(Vec p) const;
  void extend_bounds(double& x0, double& y0, double& x1, double& y1) const;
};

// A part of the figure drawn as one piece: its shapes merge without lines between them.
struct Group {
  int outline = kFurDark;      // colour of its contour, or kNoColour
  bool keep_isolated = false;  // single pixels stay (spray dots)
};

// Painted onto opaque pixels after the contours; never changes which pixels are opaque.
struct Decal {
  enum class Kind { Shape, Line, Dot } kind = Kind::Shape;
  Shape shape;                       // for Kind::Shape
  Vec a, b;                          // for Kind::Line (one pixel wide); a is the centre of a Dot
  std::vector<std::string> pattern;  // for Kind::Dot: rows of 'x' and '.', centred on a
  int colour = kBlack;
  int only_group = -1;  // paint only pixels owned by this group; -1: any opaque pixel
};

// Similarity transform applied by the pen to everything it draws.
struct Xform {
  Vec origin;
  double angle = 0;  // radians, clockwise on screen
  double scale = 1;
  bool flip_x = false;

  Vec apply(Vec p) const;
  double apply_angle(double a) const;
  Xform then(const Xform& inner) const;  // inner applied first, then this
};

struct Figure {
  bool shade_fur = true;
  std::vector<Group> groups;
  std::vector<Shape> shapes;
  std::vector<Decal> decals;
};

// Draws into a figure through a transform; each call of begin_part starts a new group.
class Pen {
 public:
  explicit Pen(Figure& figure) : figure_(figure) {}

  Xform xform;

  int begin_part(int outline = kFurDark, bool keep_isolated = false);
  int current_part() const { return group_; }
  void set_part(int group) { group_ = group; }

  void ellipse(Vec c, double rx, double ry, double degrees, int colour = kFur);
  void circle(Vec c, double r, int colour = kFur) { ellipse(c, r, r, 0, colour); }
  void capsule(Vec a, Vec b, double ra, double rb, int colour = kFur);
  void polygon(const std::vector<Vec>& points, int colour = kFur);

  void decal_ellipse(Vec c, double rx, double ry, double degrees, int colour, int only_group);
  void decal_polygon(const std::vector<Vec>& points, int colour, int only_group);
  void decal_line(Vec a, Vec b, int colour, int only_group);
  // A fixed pixel pattern, the same at every scale (eyes, noses).
  void decal_dot(Vec centre, std::vector<std::string> pattern, int colour, int only_group);

 private:
  Shape transformed_ellipse(Vec c, double rx, double ry, double degrees) const;
  Figure& figure_;
  int group_ = -1;
};

// Figure coordinates to cell pixels: px = sx * fx + ox, py = sy * fy + oy.
struct Mapping {
  double sx = 1, sy = 1, ox = 0, oy = 0;
};

// Palette indices of one cell; kNoColour where transparent.
struct Cell {
  int width = 0;
  int height = 0;
  std::vector<int> pixels;

  int at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
  int& at(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

struct Extent {
  int x0, x1, y0, y1;
  friend bool operator==(const Extent&, const Extent&) = default;
};

std::optional<Extent> opaque_extent(const Cell& cell);
std::string to_string(const Extent& e);

Cell render(const Figure& figure, const Mapping& mapping, int width, int height);

// Which sides of the target box the figure runs past (cut by the cell's edge) instead of
// ending on.
struct Overflow {
  bool left = false, right = false, top = false, bottom = false;
};

// Finds a mapping, starting from figure coordinates taken as cell pixels, under which the
// figure's opaque extent in a width x height cell equals `target`. Sides that overflow keep
// the authored overshoot past the cell's edge. Throws std::runtime_error when no fit is found.
Mapping fit(const Figure& figure, const Extent& target, int width, int height,
            Overflow overflow = {});

}  // namespace art
