/*
 * Pins the bare generator to an exact value and a range, requires the seeded source to repeat that
 * generator draw for draw, and checks the clock source for range and draw count.
 */
#include "engine/random_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace nagiroo {
namespace {

TEST(SplitMix64, FirstValueFromStateZero) {
  std::uint64_t state = 0;
  const double r = splitmix64_uniform(state);
  EXPECT_EQ(state, 0x9E3779B97F4A7C15u);
  // Dropping 11 of 64 bits leaves 53, which a double holds exactly, so no tolerance is needed.
  EXPECT_EQ(r, std::ldexp(static_cast<double>(0xE220A8397B1DCDAFu >> 11), -53));
}

TEST(SplitMix64, ValuesLieInTheHalfOpenUnitInterval) {
  std::uint64_t state = 42;
  for (int i = 0; i < 100000; ++i) {
    const double r = splitmix64_uniform(state);
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
  }
}

TEST(SeededRandom, ReseedingDoesNothingAndDrawsAreCounted) {
  SeededRandom plain(7);
  SeededRandom reseeded(7);
  std::uint64_t state = 7;
  for (int i = 0; i < 10; ++i) {
    // A reseed before each draw must not disturb the sequence, or seeded runs would stop being
    // repeatable.
    reseeded.reseed_from_clock();
    const double expected = splitmix64_uniform(state);
    EXPECT_EQ(plain.next_uniform(), expected);
    EXPECT_EQ(reseeded.next_uniform(), expected);
  }
  EXPECT_EQ(plain.draws(), 10u);
  EXPECT_EQ(reseeded.draws(), 10u);
}

TEST(ClockRandom, GivesValuesInTheUnitInterval) {
  ClockRandom random;
  for (int i = 0; i < 1000; ++i) {
    random.reseed_from_clock();
    const double r = random.next_uniform();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
  }
  EXPECT_EQ(random.draws(), 1000u);
}

}  // namespace
}  // namespace nagiroo
