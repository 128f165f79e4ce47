#include "platform/x11/event_loop.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "platform/posix/termination_signals.h"

namespace nagiroo::x11 {

EventLoop::EventLoop(Display* display) : display_(display) {}

EventLoop::~EventLoop() {
  if (signal_fd_ >= 0) close(signal_fd_);
}

EventLoop::TimerId EventLoop::add_timer(int interval_ms, std::function<void()> tick) {
  const TimerId id = next_id_++;
  timers_[id] = Timer{0, {}, std::move(tick)};
  set_interval(id, interval_ms);
  return id;
}

void EventLoop::set_interval(TimerId id, int interval_ms) {
  const auto it = timers_.find(id);
  if (it == timers_.end()) return;
  it->second.interval_ms = interval_ms;
  it->second.due = Clock::now() + std::chrono::milliseconds(std::max(interval_ms, 0));
}

void EventLoop::remove_timer(TimerId id) {
  timers_.erase(id);
}

void EventLoop::catch_termination(std::function<void(int)> on_signal) {
  signal_fd_ = posix::catch_termination_signals(signal_fd_);
  on_signal_ = std::move(on_signal);
}

void EventLoop::run_due_timers() {
  const auto now = Clock::now();
  due_.clear();  // keeps its memory: no allocation per tick
  for (const auto& [id, timer] : timers_) {
    if (timer.interval_ms > 0 && timer.due <= now) due_.push_back(id);
  }
  bool ran_one = false;
  for (std::size_t i = 0; i < due_.size(); ++i) {
    if (!running_) return;
    const auto it = timers_.find(due_[i]);
    if (it == timers_.end() || it->second.interval_ms <= 0) continue;
    // The clock is read again only when a handler has run since it was read.
    const auto ran_at = ran_one ? Clock::now() : now;
    ran_one = true;
    it->second.due = ran_at + std::chrono::milliseconds(it->second.interval_ms);
    // The handler may change or remove its own timer, so it runs from a copy.
    const auto tick = it->second.tick;
    tick();
  }
}

int EventLoop::poll_timeout_ms() const {
  auto next = Clock::time_point::max();
  for (const auto& [id, timer] : timers_) {
    if (timer.interval_ms > 0) next = std::min(next, timer.due);
  }
  if (next == Clock::time_point::max()) return -1;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(wait, 0, std::numeric_limits<int>::max()));
}

void EventLoop::run(const std::function<void(XEvent&)>& on_event) {
  running_ = true;
  const int x_fd = ConnectionNumber(display_);
  bool readable = true;  // events may be waiting from before the loop
  while (running_) {
    while (readable && running_ && XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      on_event(event);
    }
    if (!running_) break;
    run_due_timers();
    if (!running_) break;
    // Sends what the handlers asked for, and takes in what arrived meanwhile: the library may
    // have read events off the connection while it waited for a reply, and poll() would not
    // see those.
    if (XPending(display_) > 0) {
      readable = true;
      continue;
    }

    pollfd fds[2] = {{x_fd, POLLIN, 0}, {signal_fd_, POLLIN, 0}};
    const nfds_t count = signal_fd_ >= 0 ? 2 : 1;
    const int ready = poll(fds, count, poll_timeout_ms());
    if (ready < 0 && errno != EINTR) break;
    if ((fds[0].revents & (POLLERR | POLLHUP)) != 0) break;  // the server went away
    // After a timeout nothing is waiting: the connection was drained before the wait.
    readable = (fds[0].revents & POLLIN) != 0;
    if (count == 2 && (fds[1].revents & POLLIN) != 0) {
      posix::read_termination_signals(signal_fd_, on_signal_);
    }
  }
  running_ = false;
}

}  // namespace nagiroo::x11
