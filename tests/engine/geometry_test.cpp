/*
 * Checks intersect and bounding_union against answers found by brute force, testing pixel after
 * pixel of a small window with `holds`. Both tests share one table of rectangle pairs and try each
 * pair in both orders, so a result that depends on argument order is caught.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/geometry.h"

namespace nagiroo {
namespace {

// The right and bottom edges are exclusive, so rectangles that merely touch share no pixel, and
// one of zero or negative size holds none.
bool holds(const Rect& r, int x, int y) {
  return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

struct PairCase {
  const char* what;
  Rect a;
  Rect b;
};

// New cases must stay within -12 to 13 on both axes, the range the loops scan; pixels beyond it
// would go unseen.
const PairCase kPairs[] = {
    {"overlapping", {2, 3, 6, 5}, {5, 1, 6, 4}},
    {"one inside the other", {-4, -4, 12, 12}, {0, 1, 3, 2}},
    {"the same", {1, 2, 3, 4}, {1, 2, 3, 4}},
    {"touching at the right edge", {0, 0, 4, 4}, {4, 0, 4, 4}},
    {"touching at the bottom edge", {0, 0, 4, 4}, {0, 4, 4, 4}},
    {"touching at a corner", {-3, -3, 3, 3}, {0, 0, 2, 2}},
    {"apart", {-6, -5, 2, 2}, {3, 3, 2, 2}},
    {"one column in common", {-2, 0, 3, 5}, {0, -1, 5, 3}},
    {"crossing", {-5, 1, 12, 2}, {0, -5, 2, 12}},
    {"both at negative places", {-8, -7, 5, 6}, {-6, -9, 6, 5}},
    {"one empty inside the other", {0, 0, 8, 8}, {3, 3, 0, 2}},
    {"one of negative size", {0, 0, 8, 8}, {3, 3, -2, 4}},
    {"both empty", {1, 1, 0, 0}, {1, 1, 0, 3}},
};

// Every pixel of a window around all the cases: in the intersection exactly when in both.
TEST(RectIntersect, HoldsExactlyThePixelsOfBothAndIsEmptyWhenTheyDoNotMeet) {
  for (const PairCase& c : kPairs) {
    for (const auto& [a, b] : {std::pair{c.a, c.b}, std::pair{c.b, c.a}}) {
      SCOPED_TRACE(c.what);
      const Rect got = intersect(a, b);
      bool any = false;
      for (int y = -12; y < 14; ++y) {
        for (int x = -12; x < 14; ++x) {
          const bool both = holds(a, x, y) && holds(b, x, y);
          any = any || both;
          ASSERT_EQ(holds(got, x, y), both) << x << "," << y;
        }
      }
      // "one column in common" gives {0, 0, 1, 2}, while pairs that do not meet may give any
      // rectangle that counts as empty.
      EXPECT_EQ(got.empty(), !any);
    }
  }
}

// The smallest rectangle holding every pixel of both, found pixel by pixel; an empty one adds
// nothing.
TEST(RectBoundingUnion, IsTheSmallestRectangleHoldingBoth) {
  for (const PairCase& c : kPairs) {
    for (const auto& [a, b] : {std::pair{c.a, c.b}, std::pair{c.b, c.a}}) {
      SCOPED_TRACE(c.what);
      const Rect got = bounding_union(a, b);
      if (a.empty() || b.empty()) {
        // The other rectangle must come back unchanged. When both are empty the second argument is
        // expected, even though its size may differ from the first's.
        EXPECT_EQ(got, a.empty() ? b : a);
        continue;
      }
      // The bounds start beyond the opposite ends of the window, so the first pixel found replaces
      // all four.
      int left = 100, top = 100, right = -100, bottom = -100;
      for (int y = -12; y < 14; ++y) {
        for (int x = -12; x < 14; ++x) {
          if (!holds(a, x, y) && !holds(b, x, y)) continue;
          left = std::min(left, x);
          top = std::min(top, y);
          // One is added because the edge is exclusive: "one column in common" has its last column
          // at 4, so right is 5 and the width is 5 - (-2) = 7.
          right = std::max(right, x + 1);
          bottom = std::max(bottom, y + 1);
        }
      }
      EXPECT_EQ(got, (Rect{left, top, right - left, bottom - top}));
    }
  }
}

}  // namespace
}  // namespace nagiroo
