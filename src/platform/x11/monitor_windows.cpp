/*
 * Each window starts unmapped over its monitor, and its image gathers frames until show_on_top
 * maps the window and puts them on it.
 */
#include "platform/x11/monitor_windows.h"

#include <X11/Xutil.h>

#include "platform/x11/x11_display.h"
#include "platform/x11/x11_monitors.h"

namespace nagiroo::x11 {

X11MonitorWindow::X11MonitorWindow(X11Monitors& monitors, Display* display, const Rect& area,
                                   Cursor cursor)
    : monitors_(monitors),
      display_(display),
      area_(area),
      capture_(display, area.x, area.y),
      image_(display) {
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  // The image skips areas nothing was drawn into, so the window itself must supply their black.
  attributes.background_pixel = BlackPixel(display_, DefaultScreen(display_));
  attributes.event_mask = kSaverWindowEvents;
  attributes.cursor = cursor;
  // X refuses a side of 0, so window_side turns it into 1.
  window_ =
      XCreateWindow(display_, DefaultRootWindow(display_), area.x, area.y, window_side(area.w),
                    window_side(area.h), 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWOverrideRedirect | CWBackPixel | CWEventMask | CWCursor, &attributes);
  XClassHint class_hint{const_cast<char*>("nagiroo"), const_cast<char*>("Nagiroo")};
  XSetClassHint(display_, window_, &class_hint);
  image_.attach(window_);
}

X11MonitorWindow::~X11MonitorWindow() {
  monitors_.forget(this);
  // Releases the image while the window it draws into still exists.
  image_.drop();
  ErrorTrap trap(display_);
  XDestroyWindow(display_, window_);
}

void X11MonitorWindow::show_on_top() {
  XMapRaised(display_, window_);
  XSync(display_, False);
  // Must precede the repaint: an unmapped image puts nothing.
  image_.set_mapped(true);
  image_.repaint(Rect{0, 0, area_.w, area_.h});
}

void X11MonitorWindow::capture_screen(Surface& into) {
  capture_.capture_screen(into);
}

}  // namespace nagiroo::x11
