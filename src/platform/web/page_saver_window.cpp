/*
 * Keeps the saver's timer as a due time checked against the clock: create() starts it,
 * set_tick_interval() restarts it from now, and the other two methods poll it.
 */
#include "platform/web/page_saver_window.h"

#include <algorithm>
#include <chrono>

namespace nagiroo::web {

namespace {

TickSchedule::Clock::duration milliseconds(int count) {
  return std::chrono::milliseconds(count);
}

}  // namespace

bool PageSaverWindow::take_due_tick() {
  return timer_.take(TickSchedule::Clock::now());
}

std::optional<double> PageSaverWindow::milliseconds_to_tick() const {
  if (!timer_.running()) return std::nullopt;
  const auto left = timer_.due() - TickSchedule::Clock::now();
  // An overdue tick gives no negative wait: 5 ms late yields max(0.0, -5.0) = 0.
  return std::max(0.0, std::chrono::duration<double, std::milli>(left).count());
}

void PageSaverWindow::create() {
  // A repeated call must not restart the timer at the first interval.
  if (created_) return;
  created_ = true;
  timer_.start(TickSchedule::Clock::now(), milliseconds(kSaverTimerFirstInterval));
}

void PageSaverWindow::set_tick_interval(std::int16_t interval) {
  timer_.start(TickSchedule::Clock::now(), milliseconds(interval));
}

}  // namespace nagiroo::web
