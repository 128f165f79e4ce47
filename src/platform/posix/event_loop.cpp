/*
 * Each round of the loop makes one ppoll() over the display connection and the signalfd, limited
 * by whichever of the tick and the look is due first. It then serves signals, messages, a due tick
 * and a due look, in that order. running_ is checked between these steps, so a quit() from a
 * callback skips the rest of the round. The setters only store what a later round reads.
 */
#include "platform/posix/event_loop.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "platform/posix/termination_signals.h"
#include "program/translation.h"

namespace nagiroo::posix {

EventLoop::EventLoop() {
  const char* log = std::getenv("NAGIROO_TICK_LOG");
  if (log != nullptr && log[0] != '\0') {
    tick_log_fd_ = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  }
}

EventLoop::~EventLoop() {
  if (signal_fd_ >= 0) close(signal_fd_);
  if (tick_log_fd_ >= 0) close(tick_log_fd_);
}

void EventLoop::set_tick(int interval_ms, std::function<void()> tick) {
  tick_ = std::move(tick);
  set_tick_interval(interval_ms);
}

void EventLoop::set_tick_interval(int interval_ms) {
  schedule_.start(Clock::now(), std::chrono::milliseconds(interval_ms));
}

void EventLoop::set_watch(Clock::duration period, std::function<void()> look) {
  watch_period_ = period;
  look_ = std::move(look);
  // Counting starts at this call, so setting a watch never causes an immediate look for a positive
  // period.
  last_look_ = Clock::now();
}

void EventLoop::catch_termination(std::function<void(int)> on_signal) {
  // Handing over the present descriptor lets a repeated call keep it instead of opening a second
  // one.
  signal_fd_ = catch_termination_signals(signal_fd_);
  on_signal_ = std::move(on_signal);
}

void EventLoop::serve_termination_signals() {
  if (signal_fd_ >= 0) read_termination_signals(signal_fd_, on_signal_);
}

const timespec* EventLoop::wait_limit(timespec& limit) const {
  auto until = Clock::time_point::max();
  if (schedule_.running()) until = schedule_.due();
  if (look_) until = std::min(until, last_look_ + watch_period_);
  // The maximum stands for nothing scheduled; a null limit makes ppoll() wait until a descriptor
  // wakes it.
  if (until == Clock::time_point::max()) return nullptr;
  // An overdue time becomes zero, because ppoll() rejects a negative timeout.
  const auto left = std::max(until - Clock::now(), Clock::duration::zero());
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
  limit.tv_sec = static_cast<time_t>(seconds.count());
  // Only the part below a second goes here: 1.25 s left gives tv_sec 1 and tv_nsec 250000000.
  limit.tv_nsec = static_cast<long>(std::chrono::nanoseconds(left - seconds).count());
  return &limit;
}

void EventLoop::log_tick(Clock::time_point at) {
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count();
  char line[32];
  const int length = std::snprintf(line, sizeof line, "%lld\n", static_cast<long long>(micros));
  if (length > 0 && write(tick_log_fd_, line, static_cast<std::size_t>(length)) < 0) {
    close(tick_log_fd_);  // a log that cannot be written is given up
    tick_log_fd_ = -1;
  }
}

void EventLoop::run_due_tick() {
  const auto now = Clock::now();
  if (!schedule_.take(now) || !tick_) return;
  if (tick_log_fd_ >= 0) log_tick(now);
  const auto tick = tick_;  // the tick may set another
  tick();
}

void EventLoop::run_due_look() {
  if (!look_) return;
  const auto now = Clock::now();
  // The look rides on this wake-up once four fifths of its period have passed.
  if (now - last_look_ < watch_period_ - watch_period_ / 5) return;
  last_look_ = now;
  const auto look = look_;
  look();
}

void EventLoop::run() {
  // Set here, so a quit() made before run() has no effect.
  running_ = true;
  while (running_) {
    DisplayConnection::Wait wait{0, false};
    if (connection_ != nullptr) {
      wait = connection_->prepare_wait();
      // Without this check, a quit() made while preparing would be followed by a wait that may
      // have no limit.
      if (!running_) break;
    }
    // ppoll() skips negative descriptors and reports no events for them, so a missing connection
    // or signalfd needs no separate case.
    pollfd fds[2] = {
        {connection_ != nullptr ? connection_->fd() : -1, wait.events, 0},
        {signal_fd_, POLLIN, 0},
    };
    timespec limit{};
    // limit is still zero here, so with messages ready ppoll() returns at once but still picks up
    // waiting signals.
    const timespec* wait_for = wait.ready ? &limit : wait_limit(limit);
    if (ppoll(fds, 2, wait_for, nullptr) < 0) {
      const int error = errno;
      if (error == EINTR) continue;
      throw std::system_error(error, std::generic_category(), tr("cannot wait for events (ppoll)"));
    }
    if ((fds[1].revents & POLLIN) != 0) {
      read_termination_signals(signal_fd_, on_signal_);
      if (!running_) break;
    }
    if (connection_ != nullptr) {
      connection_->serve(static_cast<short>(fds[0].revents | (wait.ready ? POLLIN : 0)));
      if (!running_) break;
    }
    run_due_tick();
    if (!running_) break;
    run_due_look();
  }
  running_ = false;
}

}  // namespace nagiroo::posix
