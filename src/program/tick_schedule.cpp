/*
 * Keeps due times on a fixed grid counted from start(), so a late tick does not shift the later
 * ones.
 */
#include "program/tick_schedule.h"

#include <algorithm>

namespace nagiroo {

void TickSchedule::start(Clock::time_point now, Clock::duration interval) {
  interval_ = std::max(interval, Clock::duration::zero());
  due_ = now + interval_;
}

bool TickSchedule::take(Clock::time_point now) {
  // The running() test also keeps a zero interval out of the division below.
  if (!running() || now < due_) return false;
  // Due at 100, interval 20, now 150: passed is 2, so the next due time is 160.
  const auto passed = (now - due_) / interval_;  // due times missed besides this one
  due_ += (passed + 1) * interval_;
  return true;
}

}  // namespace nagiroo
