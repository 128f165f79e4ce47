// One thread's loop for the Wayland front end: the compositor's messages, one repeating timer
// (timerfd) and the termination signals (signalfd), waiting in one poll().
#pragma once

#include <functional>

namespace nagiroo::wayland {

class WaylandDisplay;

class EventLoop {
 public:
  explicit EventLoop(WaylandDisplay& display);
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // Calls `tick` every `interval_ms` milliseconds, first after one interval; 0 or less stops
  // it. Ticks that come late are not made up: however many intervals passed, one tick runs.
  void set_timer(int interval_ms, std::function<void()> tick);
  void set_interval(int interval_ms);

  // Called after each round of the compositor's messages has been dispatched.
  void set_after_dispatch(std::function<void()> after) { after_dispatch_ = std::move(after); }

  // Blocks SIGTERM, SIGINT and SIGHUP and delivers them to `on_signal` from the loop.
  void catch_termination(std::function<void(int signal)> on_signal);
  // The signalfd they come on (-1 before catch_termination), for a wait outside the loop.
  int termination_fd() const { return signal_fd_; }
  // Delivers the signals waiting there now, as the loop would.
  void serve_termination_signals();

  // Serves until quit(). Throws ConnectionLost when the compositor goes away.
  void run();
  void quit() { running_ = false; }
  bool running() const { return running_; }

 private:
  WaylandDisplay& display_;
  int timer_fd_ = -1;
  int signal_fd_ = -1;
  std::function<void()> tick_;
  std::function<void(int)> on_signal_;
  std::function<void()> after_dispatch_;
  bool running_ = false;
};

}  // namespace nagiroo::wayland
