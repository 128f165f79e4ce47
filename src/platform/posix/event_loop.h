// One thread's event loop for the X11 and Wayland front ends: the display system's connection,
// the saver's tick, a look that rides on the ticks, and the signals that end a run (signalfd),
// all waited for in one ppoll().
//
// $NAGIROO_TICK_LOG, when it names a file, gets one line per tick: the CLOCK_MONOTONIC time the
// tick ran at, in microseconds. It lets tests count the ticks of a running saver.
#pragma once

#include <poll.h>

#include <chrono>
#include <functional>

#include "program/tick_schedule.h"

namespace nagiroo::posix {

using Clock = TickSchedule::Clock;  // CLOCK_MONOTONIC

// The tick's rule (program/tick_schedule.h), as the loop keeps it.
using nagiroo::TickSchedule;

// The connection to the display system, as the loop serves it.
class DisplayConnection {
 public:
  struct Wait {
    short events = POLLIN;  // what to wait for on the descriptor
    bool ready = false;     // messages are waiting already: the wait does not block
  };

  virtual ~DisplayConnection() = default;
  virtual int fd() const = 0;
  // Before each wait: sends what is buffered, and says what to wait for.
  virtual Wait prepare_wait() = 0;
  // After each wait, with the descriptor's events as poll() reports them (POLLIN added when
  // messages were waiting already; 0 when nothing came): reads and handles the messages.
  virtual void serve(short revents) = 0;
};

class EventLoop {
 public:
  EventLoop();
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // The connection whose messages the loop serves; it outlives the loop's runs.
  void serve_connection(DisplayConnection& connection) { connection_ = &connection; }

  // Calls `tick` every `interval_ms` milliseconds (TickSchedule's rule), the first time one
  // interval from now; 0 or less stops it.
  void set_tick(int interval_ms, std::function<void()> tick);
  // Starts the ticks again at this interval, the first one interval from now.
  void set_tick_interval(int interval_ms);

  // Calls `look` every `period` at the latest. A wake-up of the loop for anything else (a tick,
  // a message) takes the look along once four fifths of the period have passed, so that while
  // the loop wakes often the look costs no wake-up of its own.
  void set_watch(Clock::duration period, std::function<void()> look);

  // Blocks SIGTERM, SIGINT and SIGHUP and delivers them to `on_signal` from the loop.
  void catch_termination(std::function<void(int signal)> on_signal);
  // The signalfd they come on (-1 before catch_termination), for a wait outside the loop.
  int termination_fd() const { return signal_fd_; }
  // Delivers the signals waiting there now, as the loop would.
  void serve_termination_signals();

  // Serves until quit(). Throws std::system_error when the wait itself fails.
  void run();
  void quit() { running_ = false; }
  bool running() const { return running_; }

 private:
  // How long the wait may last: until the tick or the look is due; nullptr: no limit.
  const timespec* wait_limit(timespec& limit) const;
  void run_due_tick();
  void run_due_look();
  void log_tick(Clock::time_point at);

  DisplayConnection* connection_ = nullptr;
  TickSchedule schedule_;
  std::function<void()> tick_;
  Clock::duration watch_period_{};
  Clock::time_point last_look_{};
  std::function<void()> look_;
  int signal_fd_ = -1;
  std::function<void(int)> on_signal_;
  int tick_log_fd_ = -1;
  bool running_ = false;
};

}  // namespace nagiroo::posix
