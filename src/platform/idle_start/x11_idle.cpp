#include "platform/idle_start/x11_idle.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <algorithm>

namespace nagiroo::idle_start {
namespace {

// XScreenSaver's daemon marks a child of the root window with _SCREENSAVER_VERSION, which is
// how its own xscreensaver-command finds it.
bool xscreensaver_window_exists(Display* display) {
  const Atom version = XInternAtom(display, "_SCREENSAVER_VERSION", True);
  if (version == None) return false;
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
    return false;
  }
  bool found = false;
  for (unsigned i = 0; i < count && !found; ++i) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long left = 0;
    unsigned char* value = nullptr;
    if (XGetWindowProperty(display, children[i], version, 0, 0, False, XA_STRING, &type, &format,
                           &items, &left, &value) == Success &&
        type == XA_STRING) {
      found = true;
    }
    if (value != nullptr) XFree(value);
  }
  if (children != nullptr) XFree(children);
  return found;
}

class X11IdleSource final : public IdleSource {
 public:
  X11IdleSource(Display* display, std::chrono::milliseconds threshold)
      : display_(display), threshold_(threshold), info_(XScreenSaverAllocInfo()) {}
  ~X11IdleSource() override {
    XFree(info_);
    XCloseDisplay(display_);
  }
  X11IdleSource(const X11IdleSource&) = delete;
  X11IdleSource& operator=(const X11IdleSource&) = delete;

  std::string name() const override { return "X11's MIT-SCREEN-SAVER"; }
  void arm() override { armed_ = Clock::now(); }
  IdleCheck check() override {
    using std::chrono::milliseconds;
    if (info_ == nullptr ||
        XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), info_) == 0) {
      return {false, milliseconds(1000)};
    }
    // The input that ended the saver is in the server's idle time; the clock since arm()
    // also covers a saver that ended without any.
    const auto since_armed = std::chrono::duration_cast<milliseconds>(Clock::now() - armed_);
    const milliseconds idle = std::min(milliseconds(info_->idle), since_armed);
    if (idle >= threshold_) return {true, milliseconds(-1)};
    return {false, threshold_ - idle};
  }
  int fd() const override { return ConnectionNumber(display_); }
  bool dispatch() override {
    // Nothing is selected, so events are only read to see that the server is still there.
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
    }
    return true;
  }

 private:
  Display* display_;
  std::chrono::milliseconds threshold_;
  XScreenSaverInfo* info_;
  Clock::time_point armed_ = Clock::now();
};

// Xlib ends the process when the connection breaks; the watch ends with it, as the session.
}  // namespace

X11Session open_x11_session(std::chrono::milliseconds threshold) {
  X11Session session;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return session;
  session.connected = true;
  session.xscreensaver_runs = xscreensaver_window_exists(display);
  int event_base = 0;
  int error_base = 0;
  if (session.xscreensaver_runs || !XScreenSaverQueryExtension(display, &event_base, &error_base)) {
    XCloseDisplay(display);
    return session;
  }
  session.source = std::make_unique<X11IdleSource>(display, threshold);
  return session;
}

}  // namespace nagiroo::idle_start
