/*
 * Waits in one poll() on the display's descriptor, a timer and, once asked for, the termination
 * signals, and runs the callbacks on the calling thread. A round serves signals first, then the
 * compositor's messages, then the after-dispatch hook, then at most one tick. Callbacks may call
 * quit(), so running_ is looked at again between these steps and the rest of the round is dropped.
 */
#include "platform/wayland/event_loop.h"

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "platform/posix/termination_signals.h"
#include "platform/wayland/wayland_display.h"

namespace nagiroo::wayland {

EventLoop::EventLoop(WaylandDisplay& display) : display_(display) {
  timer_fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
  if (timer_fd_ < 0) throw std::system_error(errno, std::generic_category(), "timerfd_create");
}

EventLoop::~EventLoop() {
  if (timer_fd_ >= 0) close(timer_fd_);
  if (signal_fd_ >= 0) close(signal_fd_);
}

void EventLoop::set_timer(int interval_ms, std::function<void()> tick) {
  tick_ = std::move(tick);
  set_interval(interval_ms);
}

// 1500 ms becomes 1 s and 500,000,000 ns, for the first expiry as for later ones. With 0 or less
// the structure stays zero, which disarms the timer.
void EventLoop::set_interval(int interval_ms) {
  itimerspec period{};
  if (interval_ms > 0) {
    period.it_interval.tv_sec = interval_ms / 1000;
    period.it_interval.tv_nsec = static_cast<long>(interval_ms % 1000) * 1000000L;
    period.it_value = period.it_interval;
  }
  timerfd_settime(timer_fd_, 0, &period, nullptr);
}

void EventLoop::catch_termination(std::function<void(int)> on_signal) {
  signal_fd_ = posix::catch_termination_signals(signal_fd_);
  on_signal_ = std::move(on_signal);
}

void EventLoop::serve_termination_signals() {
  if (signal_fd_ >= 0) posix::read_termination_signals(signal_fd_, on_signal_);
}

void EventLoop::run() {
  running_ = true;
  while (running_) {
    const bool must_write = display_.prepare_wait();
    if (!running_) break;
    pollfd fds[3] = {
        {display_.fd(), static_cast<short>(POLLIN | (must_write ? POLLOUT : 0)), 0},
        {timer_fd_, POLLIN, 0},
        {signal_fd_, POLLIN, 0},
    };
    const nfds_t count = signal_fd_ >= 0 ? 3 : 2;
    if (poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "poll");
    }
    if (count == 3 && (fds[2].revents & POLLIN) != 0) {
      posix::read_termination_signals(signal_fd_, on_signal_);
      if (!running_) break;
    }
    // A hang-up still has its last messages to read; reading then tells that it is gone.
    display_.dispatch((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0);
    if (!running_) break;
    if (after_dispatch_) after_dispatch_();
    if (!running_) break;
    if ((fds[1].revents & POLLIN) != 0) {
      std::uint64_t expirations = 0;
      // Reading resets the count; unread, it would make every later poll() return at once. If a
      // callback has just rearmed the timer, the non-blocking read fails and no tick runs this
      // round.
      if (read(timer_fd_, &expirations, sizeof expirations) == sizeof expirations &&
          expirations > 0 && tick_) {
        // Assigning tick_ would replace the very function being run, so a copy is called.
        const auto tick = tick_;  // the tick may set a new timer
        tick();
      }
    }
  }
  running_ = false;
}

}  // namespace nagiroo::wayland
