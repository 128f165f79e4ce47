#include "platform/posix/saver_timer.h"

#include <algorithm>
#include <chrono>

namespace nagiroo::posix {

void SaverTimer::start(int interval_ms) {
  interval_ms_ = interval_ms;
  late_tick_next_ = false;
  due_tick_next_ = false;
  schedule_.start(Clock::now(), std::chrono::milliseconds(interval_ms));
  if (!started_) {
    started_ = true;
    loop_.set_tick(paused_ ? 0 : interval_ms, [this] { loop_ticked(); });
  } else if (!paused_) {
    loop_.set_tick_interval(interval_ms);
  }
}

void SaverTimer::pause() {
  if (paused_) return;
  paused_ = true;
  // The due times up to now were the loop's to tick.
  schedule_.take(Clock::now());
  late_tick_next_ = false;
  due_tick_next_ = false;
  loop_.set_tick_interval(0);
}

void SaverTimer::resume() {
  if (!paused_) return;
  paused_ = false;
  if (!started_ || !schedule_.running()) return;
  if (schedule_.take(Clock::now())) {
    // A tick fell due while it stood still: it runs as soon as the loop is free.
    late_tick_next_ = true;
    loop_.set_tick_interval(1);
  } else {
    aim_at_due_time();
  }
}

void SaverTimer::aim_at_due_time() {
  const auto now = Clock::now();
  schedule_.take(now);  // a due time that passed meanwhile went with the late tick
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(schedule_.due() - now);
  due_tick_next_ = true;
  loop_.set_tick_interval(static_cast<int>(std::max<long long>(left.count(), 1)));
}

void SaverTimer::loop_ticked() {
  if (late_tick_next_) {
    late_tick_next_ = false;
    aim_at_due_time();
  } else if (due_tick_next_) {
    // On the schedule again: the loop ticks every interval from this due time.
    due_tick_next_ = false;
    schedule_.start(Clock::now(), std::chrono::milliseconds(interval_ms_));
    loop_.set_tick_interval(interval_ms_);
  }
  tick_();
}

}  // namespace nagiroo::posix
