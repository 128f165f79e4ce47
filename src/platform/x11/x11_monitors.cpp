/*
 * Converts between root-window coordinates and the run's own, which start at the origin RunPlace
 * gives: monitors() subtracts that origin and open_monitor_window() adds it back. Callers own the
 * windows opened here; a list of plain pointers lets exposures and visibility events reach them.
 * RandR events only raise a flag, which take_change() reads and clears.
 */
#include "platform/x11/x11_monitors.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>

#include "platform/x11/monitor_layout.h"

namespace nagiroo::x11 {

std::vector<Monitor> X11Monitors::monitors() {
  // One density for the whole display: Xft.dpi, 96 when it is not set.
  const int scale = scale_for_dpi(resource_dpi(display_).value_or(96));
  if (place_.hosted()) {
    const auto& size = place_.hosted_size();
    return {Monitor{{0, 0, size ? size->w : 1, size ? size->h : 1}, scale}};
  }
  std::vector<Monitor> monitors;
  for (const Rect& area : server_monitors(display_)) {
    // With the origin at (1920, 0), a monitor at root (0, 0) is reported at (-1920, 0), so
    // negative positions are valid.
    monitors.push_back(
        Monitor{{area.x - place_.origin_x(), area.y - place_.origin_y(), area.w, area.h}, scale});
  }
  return monitors;
}

std::unique_ptr<MonitorWindow> X11Monitors::open_monitor_window(const Monitor& monitor) {
  const Rect area{monitor.area.x + place_.origin_x(), monitor.area.y + place_.origin_y(),
                  monitor.area.w, monitor.area.h};
  auto window = std::make_unique<X11MonitorWindow>(*this, display_, area, invisible_cursor_.get());
  // Not owning: the pointer must leave through forget() before the window dies, or the event loops
  // below would follow a dangling pointer.
  windows_.push_back(window.get());
  XSync(display_, False);
  return window;
}

void X11Monitors::forget(X11MonitorWindow* window) {
  std::erase(windows_, window);
}

void X11Monitors::repaint_exposed(const XExposeEvent& event) {
  const Rect area{event.x, event.y, event.width, event.height};
  for (X11MonitorWindow* window : windows_) {
    if (event.window == window->window()) window->repaint(area, event.serial);
  }
}

void X11Monitors::observe_sight(const XEvent& event) {
  for (X11MonitorWindow* window : windows_) window->observe_sight(event);
}

bool X11Monitors::any_window_seen() const {
  return std::any_of(windows_.begin(), windows_.end(),
                     [](const X11MonitorWindow* window) { return window->seen(); });
}

void X11Monitors::hear_of_changes() {
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  // Crtc and output events need RandR 1.2: 1.1 is turned away, and the base stays -1, so
  // note_event() ignores everything.
  if (!XRRQueryExtension(display_, &event_base, &error_base) ||
      XRRQueryVersion(display_, &major, &minor) == 0 || major < 1 || (major == 1 && minor < 2)) {
    return;
  }
  XRRSelectInput(display_, DefaultRootWindow(display_),
                 RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
  randr_event_base_ = event_base;
}

void X11Monitors::note_event(XEvent& event) {
  if (randr_event_base_ >= 0 && (event.type == randr_event_base_ + RRScreenChangeNotify ||
                                 event.type == randr_event_base_ + RRNotify)) {
    // Xlib's cached screen size follows a change only through this call.
    XRRUpdateConfiguration(&event);
    may_have_changed_ = true;
  }
}

bool X11Monitors::take_change() {
  // Several events between two calls count as one change.
  const bool changed = may_have_changed_;
  may_have_changed_ = false;
  return changed;
}

}  // namespace nagiroo::x11
