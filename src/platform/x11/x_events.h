// The X connection as the event loop serves it: the events Xlib has queued or reads, handed
// one at a time to a handler.
#pragma once

#include <X11/Xlib.h>

#include <functional>

#include "platform/posix/event_loop.h"

namespace nagiroo::x11 {

class XEvents final : public posix::DisplayConnection {
 public:
  // `on_event` gets each event while `loop` runs; `after_events` runs once the queue is empty
  // again. The loop ends when the server hangs up.
  XEvents(Display* display, posix::EventLoop& loop, std::function<void(XEvent&)> on_event,
          std::function<void()> after_events)
      : display_(display),
        loop_(loop),
        on_event_(std::move(on_event)),
        after_events_(std::move(after_events)) {}

  int fd() const override { return ConnectionNumber(display_); }
  // Sends what the handlers asked for and takes in what arrived meanwhile: the library may
  // have read events off the connection while it waited for a reply, and poll() would not
  // see those.
  Wait prepare_wait() override { return {POLLIN, XPending(display_) > 0}; }
  void serve(short revents) override;

 private:
  Display* display_;
  posix::EventLoop& loop_;
  std::function<void(XEvent&)> on_event_;
  std::function<void()> after_events_;
};

}  // namespace nagiroo::x11
