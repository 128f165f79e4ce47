// The windows over the monitors other than the primary in a full-screen run on X11.
#pragma once

#include <X11/Xlib.h>

#include "platform/x11/saver_window_image.h"
#include "platform/x11/window_sight.h"
#include "program/host.h"

namespace nagiroo::x11 {

class X11Monitors;

// The window over a monitor other than the primary: override-redirect like the saver window,
// untitled, showing no pointer. Its keys and clicks reach the run's event handling.
class X11MonitorWindow final : public MonitorWindow, private ScreenCapture {
 public:
  X11MonitorWindow(X11Monitors& monitors, Display* display, const Rect& area, Cursor cursor);
  ~X11MonitorWindow() override;
  X11MonitorWindow(const X11MonitorWindow&) = delete;
  X11MonitorWindow& operator=(const X11MonitorWindow&) = delete;

  void show_on_top() override;
  ScreenCapture& screen() override { return *this; }
  FrameSink& image() override { return image_; }
  Window window() const { return window_; }
  void repaint(const Rect& area, unsigned long event_serial) { image_.repaint(area, event_serial); }
  void observe_sight(const XEvent& event) { sight_.observe(event, window_); }
  bool seen() const { return sight_.seen(); }

 private:
  // The backdrop goes straight into a shared-memory image of the monitor's size.
  Surface capture_surface(int width, int height) override {
    return capture_.capture_surface(width, height);
  }
  void capture_screen(Surface& into) override;

  X11Monitors& monitors_;
  Display* display_;
  Rect area_;
  Window window_ = None;
  RootCapture capture_;
  SaverWindowImage image_;
  WindowSight sight_;
};

}  // namespace nagiroo::x11
