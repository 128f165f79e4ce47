// The saver window's timer on the event loop. It can stand still while nothing of the saver can
// be seen, neither ticking nor waking the loop, and go on afterwards as TickSchedule's rule has a
// late tick: one tick at once for all that fell due meanwhile, then the ticks at their due times.
#pragma once

#include <functional>

#include "platform/posix/event_loop.h"
#include "program/tick_schedule.h"

namespace nagiroo::posix {

class SaverTimer {
 public:
  SaverTimer(EventLoop& loop, std::function<void()> tick) : loop_(loop), tick_(std::move(tick)) {}

  // Ticks every `interval_ms` from now on, the first one interval from now (also while it
  // stands still: it then goes on at these due times).
  void start(int interval_ms);
  void pause();
  void resume();
  bool paused() const { return paused_; }

 private:
  // A tick of the loop: the late one, the one at the schedule's due time, or a plain one.
  void loop_ticked();
  // The loop's next tick at the schedule's next due time.
  void aim_at_due_time();

  EventLoop& loop_;
  std::function<void()> tick_;
  TickSchedule schedule_;  // the due times, kept while it stands still
  int interval_ms_ = 0;
  bool started_ = false;
  bool paused_ = false;
  bool late_tick_next_ = false;  // the loop's next tick is the late one
  bool due_tick_next_ = false;   // the loop's next tick is at the schedule's due time
};

}  // namespace nagiroo::posix
