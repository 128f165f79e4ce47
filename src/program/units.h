// Twips (1/1440 inch), the unit of the dialog's design and of the lengths the scene record
// keeps for the saver window, and pixels.
#pragma once

#include <cmath>
#include <limits>

namespace nagiroo {

// The twips per pixel of a 96 dpi screen.
inline constexpr double kTwipsPerPixelAt96Dpi = 15;

// Whole pixels for a length in twips at `twips_per_pixel`, rounded to the nearest, halves away
// from zero. 0 when the result would not fit an int with room to spare, or is not a number.
inline int twips_to_pixels(double twips, double twips_per_pixel) {
  const double pixels = std::round(twips / twips_per_pixel);
  if (!(pixels > std::numeric_limits<int>::min() / 2 &&
        pixels < std::numeric_limits<int>::max() / 2)) {
    return 0;
  }
  return static_cast<int>(pixels);
}

inline double pixels_to_twips(double pixels, double twips_per_pixel) {
  return pixels * twips_per_pixel;
}

}  // namespace nagiroo
