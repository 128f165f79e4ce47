// Where the animation's random numbers come from.
#pragma once

#include <cstdint>

namespace nagiroo {

// Every random number of the show is made in two steps: reseed from the clock, then draw one
// value uniform in [0, 1). `draws()` counts the values drawn.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual void reseed_from_clock() = 0;
  double next_uniform() {
    ++draws_;
    return next_value();
  }
  std::uint64_t draws() const { return draws_; }

 protected:
  virtual double next_value() = 0;

 private:
  std::uint64_t draws_ = 0;
};

// SplitMix64 stepped once per value; r = (z >> 11) * 2^-53.
double splitmix64_uniform(std::uint64_t& state);

// The saver's own source: reseeded from a high-resolution clock before each draw.
class ClockRandom final : public RandomSource {
 public:
  void reseed_from_clock() override;

 protected:
  double next_value() override { return splitmix64_uniform(state_); }

 private:
  std::uint64_t state_ = 0;
};

// For tools and tests: one SplitMix64 stream from a fixed seed; reseeding does nothing.
class SeededRandom final : public RandomSource {
 public:
  explicit SeededRandom(std::uint64_t seed) : state_(seed) {}
  void reseed_from_clock() override {}

 protected:
  double next_value() override { return splitmix64_uniform(state_); }

 private:
  std::uint64_t state_;
};

}  // namespace nagiroo
