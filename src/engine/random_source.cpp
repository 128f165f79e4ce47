/*
 * Steps a 64-bit state to make uniform doubles, and reseeds it from the clock in nanoseconds.
 */
#include "engine/random_source.h"

#include <chrono>

namespace nagiroo {

double splitmix64_uniform(std::uint64_t& state) {
  state += 0x9E3779B97F4A7C15ULL;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  // Keeping 53 bits makes the conversion exact, so the largest result is 1 - 2^-53 and never 1.
  return static_cast<double>(z >> 11) * 0x1.0p-53;
}

void ClockRandom::reseed_from_clock() {
  const auto now = std::chrono::high_resolution_clock::now().time_since_epoch();
  state_ =
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

}  // namespace nagiroo
