// One thread's event loop: X events, timers and signals, waiting in poll() on the X connection
// until the next timer is due.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <map>
#include <vector>

namespace nagiroo::x11 {

class EventLoop {
 public:
  using Clock = std::chrono::steady_clock;
  using TimerId = int;

  explicit EventLoop(Display* display);
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // A timer that calls `tick` every `interval_ms` milliseconds, first after one interval; an
  // interval of 0 or less keeps it stopped. A late tick is not made up: the next one is due
  // one interval after it ran.
  TimerId add_timer(int interval_ms, std::function<void()> tick);
  void set_interval(TimerId id, int interval_ms);
  void remove_timer(TimerId id);

  // Turns SIGTERM, SIGINT and SIGHUP into a call of `on_signal` from the loop (signalfd).
  void catch_termination(std::function<void(int signal)> on_signal);
  // The signalfd it reads them from (-1 before catch_termination).
  int termination_fd() const { return signal_fd_; }

  // Serves events until quit() is called.
  void run(const std::function<void(XEvent&)>& on_event);
  void quit() { running_ = false; }

 private:
  struct Timer {
    int interval_ms = 0;
    Clock::time_point due;
    std::function<void()> tick;
  };

  void run_due_timers();
  int poll_timeout_ms() const;

  Display* display_;
  std::map<TimerId, Timer> timers_;
  std::vector<TimerId> due_;  // the timers due in this pass of run_due_timers
  TimerId next_id_ = 1;
  int signal_fd_ = -1;
  std::function<void(int)> on_signal_;
  bool running_ = false;
};

}  // namespace nagiroo::x11
