#include "platform/x11/x_events.h"

namespace nagiroo::x11 {

void XEvents::serve(short revents) {
  if ((revents & (POLLERR | POLLHUP)) != 0) {
    loop_.quit();  // the server went away
    return;
  }
  // After a timeout nothing is waiting: the connection was drained before the wait.
  if ((revents & POLLIN) == 0) return;
  while (loop_.running() && XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    on_event_(event);
  }
  if (loop_.running() && after_events_) after_events_();
}

}  // namespace nagiroo::x11
