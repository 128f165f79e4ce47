// The monitors of a run on X11: the layout it covers, RandR's word of changes to it, and the
// windows over the monitors besides the primary.
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <vector>

#include "platform/x11/input_grab.h"
#include "platform/x11/monitor_windows.h"
#include "platform/x11/run_place.h"
#include "program/monitors.h"

namespace nagiroo::x11 {

class X11Monitors final : public MonitorList, public MonitorWindows {
 public:
  X11Monitors(Display* display, const RunPlace& place, InvisibleCursor& invisible_cursor)
      : display_(display), place_(place), invisible_cursor_(invisible_cursor) {}

  // In screen coordinates (RunPlace). A hack's run has its window as its one monitor.
  std::vector<Monitor> monitors() override;
  std::unique_ptr<MonitorWindow> open_monitor_window(const Monitor& monitor) override;
  // A monitor window going away.
  void forget(X11MonitorWindow* window);
  const std::vector<X11MonitorWindow*>& windows() const { return windows_; }
  // After an Expose: repaints the area of the monitor window it names.
  void repaint_exposed(const XExposeEvent& event);
  // Takes note of the events that tell whether the monitor windows can be seen.
  void observe_sight(const XEvent& event);
  // Whether any of any monitor window can be seen.
  bool any_window_seen() const;

  // From now on RandR tells of outputs and screens that change, where the server has it.
  void hear_of_changes();
  // Takes note of RandR's events; the others are left alone.
  void note_event(XEvent& event);
  // Whether the events noted since the last call may have changed the monitors.
  bool take_change();

 private:
  Display* display_;
  const RunPlace& place_;
  InvisibleCursor& invisible_cursor_;
  std::vector<X11MonitorWindow*> windows_;
  int randr_event_base_ = -1;  // -1: no RandR events
  bool may_have_changed_ = false;
};

}  // namespace nagiroo::x11
