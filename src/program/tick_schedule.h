// When a repeating tick is due, the rule every front end's timer keeps.
#pragma once

#include <chrono>

namespace nagiroo {

// When a repeating tick is due: every interval from when it was started. A tick that cannot
// run on time (the loop was busy past one due time or more) is not made up: one tick waits and
// runs as soon as the loop is free, and the next is due at the first due time after it ran.
// Windows keeps the same rule for its timer messages.
class TickSchedule {
 public:
  using Clock = std::chrono::steady_clock;  // CLOCK_MONOTONIC; performance.now() in a browser

  // Ticks every `interval` from `now` on, the first one interval after it; an interval of zero
  // or less stops the ticks.
  void start(Clock::time_point now, Clock::duration interval);
  bool running() const { return interval_ > Clock::duration::zero(); }
  // When the next tick is due, while running.
  Clock::time_point due() const { return due_; }
  // True when a tick is due at `now`; it is then taken, with every due time up to `now`.
  bool take(Clock::time_point now);

 private:
  Clock::duration interval_{};
  Clock::time_point due_{};
};

}  // namespace nagiroo
