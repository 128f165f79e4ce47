/*
 * Turns drawing calls into pixels and finds the scale and offset that make a figure fill a given
 * box. Pen passes coordinates through its Xform and appends shapes and decals to a Figure, where a
 * later shape lies in front of an earlier one. render maps pixel centres back into the figure,
 * records which shape owns each pixel, cleans up that owner map, and only then derives colours,
 * contours and decals from it. fit calls render repeatedly and moves the sides of the mapping
 * until opaque_extent reports exactly the target. Solid shapes need a current part, so begin_part
 * or set_part has to come before them.
 */
#include "raster.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace art {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// With y pointing down, a positive angle turns clockwise on screen: {1, 0} turned by 90 degrees
// becomes {0, 1}, which is downwards.
Vec rotate(Vec p, double radians) {
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  return {c * p.x - s * p.y, s * p.x + c * p.y};
}

double dot(Vec a, Vec b) {
  return a.x * b.x + a.y * b.y;
}

}  // namespace

Vec lerp(Vec a, Vec b, double t) {
  return a + (b - a) * t;
}

Vec polar(Vec from, double degrees, double length) {
  return from + Vec{std::cos(degrees * kDegree), std::sin(degrees * kDegree)} * length;
}

bool Shape::contains(Vec p) const {
  switch (kind) {
    case ShapeKind::Ellipse: {
      // Turning the point back by the ellipse's angle lets the axis-aligned formula serve every
      // rotation. Points on the rim count as inside.
      const Vec q = rotate(p - c, -angle);
      return (q.x * q.x) / (rx * rx) + (q.y * q.y) / (ry * ry) <= 1.0;
    }
    case ShapeKind::Capsule: {
      const Vec ab = b - a;
      const double len2 = dot(ab, ab);
      // t is the nearest place on the axis, clamped to the ends so that they come out round. Equal
      // ends give t = 0, a circle of radius ra. With a = {0, 0}, b = {10, 0}, ra = 4 and rb = 2,
      // the point {5, 3} has t = 0.5 and r = 3, so it is just inside.
      const double t = len2 > 0 ? std::clamp(dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
      const Vec d = p - (a + ab * t);
      const double r = ra + (rb - ra) * t;
      return dot(d, d) <= r * r;
    }
    case ShapeKind::Polygon: {
      bool inside = false;
      const std::size_t n = points.size();
      for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec& pi = points[i];
        const Vec& pj = points[j];
        // Even-odd rule: each edge crossed to the right of the point flips the result. Comparing y
        // with > on both ends counts a shared corner once and skips horizontal edges, so the
        // division never sees a zero height.
        if ((pi.y > p.y) != (pj.y > p.y) &&
            p.x < (pj.x - pi.x) * (p.y - pi.y) / (pj.y - pi.y) + pi.x) {
          inside = !inside;
        }
      }
      return inside;
    }
  }
  return false;
}

// Only ever widens the box passed in, so callers start from an inverted one (1e9 to -1e9) and can
// gather several shapes into the same box.
void Shape::extend_bounds(double& x0, double& y0, double& x1, double& y1) const {
  auto add = [&](double lx, double ly, double hx, double hy) {
    x0 = std::min(x0, lx);
    y0 = std::min(y0, ly);
    x1 = std::max(x1, hx);
    y1 = std::max(y1, hy);
  };
  switch (kind) {
    case ShapeKind::Ellipse: {
      const double c0 = std::cos(angle);
      const double s0 = std::sin(angle);
      // Half the width and height of the rotated ellipse: rx = 4, ry = 2 turned by 90 degrees
      // gives hx = 2, hy = 4.
      const double hx = std::sqrt(rx * rx * c0 * c0 + ry * ry * s0 * s0);
      const double hy = std::sqrt(rx * rx * s0 * s0 + ry * ry * c0 * c0);
      add(c.x - hx, c.y - hy, c.x + hx, c.y + hy);
      break;
    }
    case ShapeKind::Capsule:
      add(a.x - ra, a.y - ra, a.x + ra, a.y + ra);
      add(b.x - rb, b.y - rb, b.x + rb, b.y + rb);
      break;
    case ShapeKind::Polygon:
      for (const Vec& p : points) add(p.x, p.y, p.x, p.y);
      break;
  }
}

// The order is mirror, scale, rotate, move. With origin {10, 0}, scale 0.5, flip_x and no angle,
// {4, 2} becomes {-4, 2}, then {-2, 1}, then {8, 1}.
Vec Xform::apply(Vec p) const {
  if (flip_x) p.x = -p.x;
  return origin + rotate(p * scale, angle);
}

// Mirroring reverses the sense of a rotation, so the shape's own angle changes sign before the
// transform's angle is added.
double Xform::apply_angle(double a) const {
  return (flip_x ? -a : a) + angle;
}

Xform Xform::then(const Xform& inner) const {
  Xform out;
  out.origin = apply(inner.origin);
  // Two mirrorings cancel out, hence the inequality. The inner angle is negated below for the same
  // reason as in apply_angle.
  out.flip_x = flip_x != inner.flip_x;
  out.angle = (flip_x ? -inner.angle : inner.angle) + angle;
  out.scale = scale * inner.scale;
  return out;
}

// The returned number is an index into figure_.groups. It becomes the part of all solid shapes
// that follow, while decals ignore it and take their part as an argument.
int Pen::begin_part(int outline, bool keep_isolated) {
  figure_.groups.push_back({outline, keep_isolated});
  group_ = static_cast<int>(figure_.groups.size()) - 1;
  return group_;
}

// The scale is the same in both directions, so an ellipse stays an ellipse and only its centre,
// radii and angle change. Group and colour are left to the caller.
Shape Pen::transformed_ellipse(Vec c, double rx, double ry, double degrees) const {
  Shape s;
  s.kind = ShapeKind::Ellipse;
  s.c = xform.apply(c);
  s.rx = rx * xform.scale;
  s.ry = ry * xform.scale;
  s.angle = xform.apply_angle(degrees * kDegree);
  return s;
}

void Pen::ellipse(Vec c, double rx, double ry, double degrees, int colour) {
  Shape s = transformed_ellipse(c, rx, ry, degrees);
  s.group = group_;
  s.colour = colour;
  figure_.shapes.push_back(s);
}

void Pen::capsule(Vec a, Vec b, double ra, double rb, int colour) {
  Shape s;
  s.kind = ShapeKind::Capsule;
  s.a = xform.apply(a);
  s.b = xform.apply(b);
  s.ra = ra * xform.scale;
  s.rb = rb * xform.scale;
  s.group = group_;
  s.colour = colour;
  figure_.shapes.push_back(s);
}

void Pen::polygon(const std::vector<Vec>& points, int colour) {
  Shape s;
  s.kind = ShapeKind::Polygon;
  for (const Vec& p : points) s.points.push_back(xform.apply(p));
  s.group = group_;
  s.colour = colour;
  figure_.shapes.push_back(s);
}

void Pen::decal_ellipse(Vec c, double rx, double ry, double degrees, int colour, int only_group) {
  Decal d;
  d.shape = transformed_ellipse(c, rx, ry, degrees);
  d.colour = colour;
  d.only_group = only_group;
  figure_.decals.push_back(d);
}

void Pen::decal_polygon(const std::vector<Vec>& points, int colour, int only_group) {
  Decal d;
  d.shape.kind = ShapeKind::Polygon;
  for (const Vec& p : points) d.shape.points.push_back(xform.apply(p));
  d.colour = colour;
  d.only_group = only_group;
  figure_.decals.push_back(d);
}

void Pen::decal_line(Vec a, Vec b, int colour, int only_group) {
  Decal d;
  d.kind = Decal::Kind::Line;
  d.a = xform.apply(a);
  d.b = xform.apply(b);
  d.colour = colour;
  d.only_group = only_group;
  figure_.decals.push_back(d);
}

// Only the centre goes through the transform. The pattern itself is never turned, scaled or
// mirrored, so a lopsided one looks the same in a mirrored figure.
void Pen::decal_dot(Vec centre, std::vector<std::string> pattern, int colour, int only_group) {
  Decal d;
  d.kind = Decal::Kind::Dot;
  d.a = xform.apply(centre);
  d.pattern = std::move(pattern);
  d.colour = colour;
  d.only_group = only_group;
  figure_.decals.push_back(d);
}

// Bounds are inclusive: a single pixel at (3, 5) gives 3-3, 5-5. A fully transparent cell gives no
// value.
std::optional<Extent> opaque_extent(const Cell& cell) {
  std::optional<Extent> e;
  for (int y = 0; y < cell.height; ++y) {
    for (int x = 0; x < cell.width; ++x) {
      if (cell.at(x, y) == kNoColour) continue;
      if (!e) {
        e = Extent{x, x, y, y};
      } else {
        e->x0 = std::min(e->x0, x);
        e->x1 = std::max(e->x1, x);
        e->y0 = std::min(e->y0, y);
        e->y1 = std::max(e->y1, y);
      }
    }
  }
  return e;
}

std::string to_string(const Extent& e) {
  return std::to_string(e.x0) + "-" + std::to_string(e.x1) + ", " + std::to_string(e.y0) + "-" +
         std::to_string(e.y1);
}

Cell render(const Figure& figure, const Mapping& m, int width, int height) {
  const std::size_t count = static_cast<std::size_t>(width * height);
  // Index of the shape that owns each pixel, or -1 for background. The clean-up passes edit this
  // map, so contours and decals follow the cleaned shapes.
  std::vector<int> owner(count, -1);
  auto idx = [width](int x, int y) { return static_cast<std::size_t>(y * width + x); };
  // Inverse of the mapping, so neither scale may be zero. With sx = 2 and ox = 2, the pixel centre
  // 10.5 maps to 4.25.
  auto to_figure = [&m](double px, double py) {
    return Vec{(px - m.ox) / m.sx, (py - m.oy) / m.sy};
  };

  struct Box {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  };
  std::vector<Box> boxes(figure.shapes.size());
  for (std::size_t s = 0; s < figure.shapes.size(); ++s) {
    figure.shapes[s].extend_bounds(boxes[s].x0, boxes[s].y0, boxes[s].x1, boxes[s].y1);
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Vec p = to_figure(x + 0.5, y + 0.5);
      // Runs from the last shape to the first, so the first hit is the front-most. Testing before
      // decrementing ends the unsigned loop at zero, also for a figure without shapes.
      for (std::size_t s = figure.shapes.size(); s-- > 0;) {
        const Box& b = boxes[s];
        if (p.x < b.x0 || p.x > b.x1 || p.y < b.y0 || p.y > b.y1) continue;
        if (figure.shapes[s].contains(p)) {
          owner[idx(x, y)] = static_cast<int>(s);
          break;
        }
      }
    }
  }

  auto group_of = [&figure](int shape) {
    return figure.shapes[static_cast<std::size_t>(shape)].group;
  };
  constexpr int kDx[4] = {1, -1, 0, 0};
  constexpr int kDy[4] = {0, 0, 1, -1};

  // Single pixels left by thin slivers read as dirt; drop them.
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int s = owner[idx(x, y)];
      if (s < 0 || figure.groups[static_cast<std::size_t>(group_of(s))].keep_isolated) continue;
      bool alone = true;
      for (int k = 0; k < 4 && alone; ++k) {
        const int nx = x + kDx[k];
        const int ny = y + kDy[k];
        if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
        // A neighbour of any part saves the pixel, but diagonal ones do not count. A dropped pixel
        // had no opaque neighbour, so editing the map during the scan cannot affect other pixels.
        if (owner[idx(nx, ny)] >= 0) alone = false;
      }
      if (alone) owner[idx(x, y)] = -1;
    }
  }

  // Specks of a part peeking through a gap between parts in front of it (a few pixels of
  // board between an arm and the head) read as noise too: the part beside them takes them.
  constexpr std::size_t kSpeck = 8;
  std::vector<bool> seen(count, false);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int s0 = owner[idx(x, y)];
      if (s0 < 0 || seen[idx(x, y)]) continue;
      const int g = group_of(s0);
      std::vector<std::pair<int, int>> piece{{x, y}};
      seen[idx(x, y)] = true;
      int neighbour = -1;  // the front-most other part beside the piece
      bool touches_background = false;
      // Flood fill over one part: piece grows while it is walked, hence the index loop. It runs on
      // past kSpeck pixels so that the whole piece is marked as seen and is not measured again
      // from another pixel.
      for (std::size_t i = 0; i < piece.size(); ++i) {
        for (int k = 0; k < 4; ++k) {
          const int nx = piece[i].first + kDx[k];
          const int ny = piece[i].second + kDy[k];
          if (nx < 0 || ny < 0 || nx >= width || ny >= height) {
            touches_background = true;
            continue;
          }
          const int t = owner[idx(nx, ny)];
          if (t < 0) {
            touches_background = true;
          } else if (group_of(t) == g) {
            if (!seen[idx(nx, ny)]) {
              seen[idx(nx, ny)] = true;
              piece.push_back({nx, ny});
            }
          } else {
            neighbour = std::max(neighbour, t);
          }
        }
      }
      // Only small pieces fully enclosed by other parts are taken over, and only by a shape in
      // front. If the piece starts on shape 4 and borders shapes 7 and 9, shape 9 gets it.
      // Touching the cell's edge counts as touching background.
      if (piece.size() > kSpeck || touches_background || neighbour < s0) continue;
      if (figure.groups[static_cast<std::size_t>(g)].keep_isolated) continue;
      for (const auto& [px, py] : piece) owner[idx(px, py)] = neighbour;
    }
  }

  Cell cell{width, height, std::vector<int>(count, kNoColour)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int s = owner[idx(x, y)];
      if (s < 0) continue;
      const Shape& shape = figure.shapes[static_cast<std::size_t>(s)];
      const Group& group = figure.groups[static_cast<std::size_t>(shape.group)];
      int colour = shape.colour;
      if (group.outline != kNoColour) {
        for (int k = 0; k < 4; ++k) {
          const int nx = x + kDx[k];
          const int ny = y + kDy[k];
          if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
          const int t = owner[idx(nx, ny)];
          // The line lies on the front part's own edge pixels: where shape 9 covers shape 4 of
          // another part, only the pixel of 9 is recoloured, which keeps the line one pixel wide.
          // Neighbours outside the cell are skipped, so a figure cut by the edge gets no line
          // there.
          if (t < 0 || (group_of(t) != shape.group && t < s)) {
            colour = group.outline;
            break;
          }
        }
      }
      // Light from the upper left: fur just inside a lower-right edge is in shadow.
      if (colour == kFur && figure.shade_fur) {
        constexpr int kSx[3] = {2, 1, 2};
        constexpr int kSy[3] = {1, 2, 2};
        for (int k = 0; k < 3; ++k) {
          const int nx = x + kSx[k];
          const int ny = y + kSy[k];
          if (nx >= width || ny >= height) continue;
          const int t = owner[idx(nx, ny)];
          if (t < 0 || (group_of(t) != shape.group && t < s)) {
            colour = kFurDark;
            break;
          }
        }
      }
      cell.at(x, y) = colour;
    }
  }

  // Decals are limited to owned pixels, which is why they cannot alter the opaque extent. They are
  // painted in list order, later ones over earlier ones and over contours.
  auto paintable = [&](int x, int y, int only_group) {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    const int s = owner[idx(x, y)];
    return s >= 0 && (only_group < 0 || group_of(s) == only_group);
  };
  for (const Decal& d : figure.decals) {
    if (d.kind == Decal::Kind::Shape) {
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          if (paintable(x, y, d.only_group) && d.shape.contains(to_figure(x + 0.5, y + 0.5))) {
            cell.at(x, y) = d.colour;
          }
        }
      }
    } else if (d.kind == Decal::Kind::Dot) {
      const int rows = static_cast<int>(d.pattern.size());
      const int cols = rows > 0 ? static_cast<int>(d.pattern[0].size()) : 0;
      // Centres the pattern on the mapped point: 3 columns around 10.5 start at 9. The width comes
      // from the first row, so no other row may be shorter.
      const int left = static_cast<int>(std::lround(d.a.x * m.sx + m.ox - cols / 2.0));
      const int top = static_cast<int>(std::lround(d.a.y * m.sy + m.oy - rows / 2.0));
      for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
          if (d.pattern[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] != 'x') continue;
          if (paintable(left + i, top + j, d.only_group)) cell.at(left + i, top + j) = d.colour;
        }
      }
    } else {
      const double ax = d.a.x * m.sx + m.ox;
      const double ay = d.a.y * m.sy + m.oy;
      const double bx = d.b.x * m.sx + m.ox;
      const double by = d.b.y * m.sy + m.oy;
      // Rounding up and adding one keeps each step under a pixel on both axes, so the line has no
      // gaps: a span of 3.2 pixels takes 5 steps of 0.64. Equal ends still give one step, which
      // avoids dividing by zero.
      const int steps =
          static_cast<int>(std::ceil(std::max(std::abs(bx - ax), std::abs(by - ay)))) + 1;
      for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const int x = static_cast<int>(std::floor(ax + (bx - ax) * t));
        const int y = static_cast<int>(std::floor(ay + (by - ay) * t));
        if (paintable(x, y, d.only_group)) cell.at(x, y) = d.colour;
      }
    }
  }
  return cell;
}

Mapping fit(const Figure& figure, const Extent& target, int width, int height, Overflow overflow) {
  double fx0 = 1e9, fy0 = 1e9, fx1 = -1e9, fy1 = -1e9;
  for (const Shape& s : figure.shapes) s.extend_bounds(fx0, fy0, fx1, fy1);

  struct Side {
    double inset = 0.3;
    double step = 0.5;
    int last_sign = 0;
    // A positive error means the figure runs past the target on this side, so the inset grows and
    // pulls the edge inwards; a negative one pushes it out. An error of 2 pixels moves it by 1.5.
    void correct(int error) {
      if (error == 0) return;
      const int sign = error > 0 ? 1 : -1;
      if (last_sign != 0 && sign != last_sign) step *= 0.5;
      last_sign = sign;
      inset += sign * std::max(step, std::abs(error) - 0.5);
    }
  };
  Side left, right, top, bottom;

  // Overflowing sides keep the authored overshoot past the cell's edge (at least half a pixel),
  // pushed further out while the figure does not reach the edge.
  double extra_left = 0, extra_right = 0, extra_top = 0, extra_bottom = 0;
  auto axis = [](double f0, double f1, int lo, int hi, int size, bool lo_free, bool hi_free,
                 const Side& a, const Side& b, double extra_lo, double extra_hi, double& scale,
                 double& offset) {
    const double e0 = lo_free ? std::min(f0, -0.5) - extra_lo : lo + a.inset;
    // The extent is inclusive, so pixel hi ends at hi + 1. For figure bounds 5 to 76, target 10 to
    // 38 and insets of 0.3, the ends are 10.3 and 38.7, giving scale 0.4 and offset 8.3. Each axis
    // is solved on its own, so proportions may change.
    const double e1 = hi_free ? std::max(f1, size + 0.5) + extra_hi : hi + 1 - b.inset;
    scale = (e1 - e0) / (f1 - f0);
    offset = e0 - scale * f0;
  };

  Mapping m;
  for (int iteration = 0; iteration < 80; ++iteration) {
    axis(fx0, fx1, target.x0, target.x1, width, overflow.left, overflow.right, left, right,
         extra_left, extra_right, m.sx, m.ox);
    axis(fy0, fy1, target.y0, target.y1, height, overflow.top, overflow.bottom, top, bottom,
         extra_top, extra_bottom, m.sy, m.oy);
    // The outline's bounds do not tell which pixels survive sampling and clean-up, so every
    // attempt is rendered and measured.
    const std::optional<Extent> got = opaque_extent(render(figure, m, width, height));
    // With nothing opaque there is no side to correct, so the search ends in the exception below.
    if (!got) break;
    if (*got == target) return m;
    if (!overflow.left) left.correct(target.x0 - got->x0);
    if (!overflow.right) right.correct(got->x1 - target.x1);
    if (!overflow.top) top.correct(target.y0 - got->y0);
    if (!overflow.bottom) bottom.correct(got->y1 - target.y1);
    // A free side still has to reach its target. Each miss moves it one more pixel outwards, and
    // it is never pulled back.
    if (overflow.left && got->x0 != target.x0) extra_left += 1;
    if (overflow.right && got->x1 != target.x1) extra_right += 1;
    if (overflow.top && got->y0 != target.y0) extra_top += 1;
    if (overflow.bottom && got->y1 != target.y1) extra_bottom += 1;
  }
  // Renders the last mapping tried once more, so that the message can report the extent it gave.
  const std::optional<Extent> got = opaque_extent(render(figure, m, width, height));
  throw std::runtime_error("no fit: got " + (got ? to_string(*got) : std::string("nothing")) +
                           ", want " + to_string(target));
}

}  // namespace art
