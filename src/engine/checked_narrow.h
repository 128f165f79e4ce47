// The one place where wider numbers become the scene record's 16-bit integers.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace nagiroo {

class NarrowingError : public std::range_error {
 public:
  using std::range_error::range_error;
};

// Narrows an integer to 16 bits; a value that does not fit is an error, never cut to its low
// bits.
template <std::integral T>
std::int16_t narrow16(T value) {
  if (!std::in_range<std::int16_t>(value)) {
    throw NarrowingError("value " + std::to_string(value) + " does not fit 16 bits");
  }
  return static_cast<std::int16_t>(value);
}

template <std::integral T>
std::int32_t narrow32(T value) {
  if (!std::in_range<std::int32_t>(value)) {
    throw NarrowingError("value " + std::to_string(value) + " does not fit 32 bits");
  }
  return static_cast<std::int32_t>(value);
}

// Rounds to the nearest whole number, halves to even, and narrows to 16 bits.
inline std::int16_t round16(double value) {
  const double rounded = std::nearbyint(value);
  if (!(rounded >= std::numeric_limits<std::int16_t>::min() &&
        rounded <= std::numeric_limits<std::int16_t>::max())) {
    throw NarrowingError("value " + std::to_string(value) + " does not fit 16 bits");
  }
  return static_cast<std::int16_t>(rounded);
}

inline std::int32_t round32(double value) {
  const double rounded = std::nearbyint(value);
  if (!(rounded >= std::numeric_limits<std::int32_t>::min() &&
        rounded <= std::numeric_limits<std::int32_t>::max())) {
    throw NarrowingError("value " + std::to_string(value) + " does not fit 32 bits");
  }
  return static_cast<std::int32_t>(rounded);
}

}  // namespace nagiroo
