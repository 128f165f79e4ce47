// The monitors the full-screen saver covers, and the windows over the ones besides the primary,
// as parts a system has or lacks (program/host.h).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/frame_pipeline.h"
#include "program/units.h"

namespace nagiroo {

// A monitor the full-screen saver covers. Screen coordinates have their origin at the primary
// monitor's top-left corner, so a monitor left of or above it lies at negative coordinates.
struct Monitor {
  Rect area;             // in screen pixels
  int scale = 1;         // screen pixels per pixel of the bear, from the monitor's density
  std::uint64_t id = 0;  // the front end's own name for it; 0 when it has none
  friend bool operator==(const Monitor&, const Monitor&) = default;
};

// The scale a density asks for: dots per inch / 96, halves rounded up, from 1 to 8; 1 when the
// density is unknown (0 or less).
int scale_for_dpi(double dots_per_inch);

class MonitorList {
 public:
  virtual ~MonitorList() = default;
  // The monitors to cover, the primary first, then in the order the system lists them; never
  // empty. The saver window covers the first. Asking again after a change gives the new list.
  virtual std::vector<Monitor> monitors() = 0;
};

// The window over one monitor other than the primary (whose window is the saver window):
// borderless, untitled and hidden until shown; it shows no pointer and hands its clicks and
// key presses to the saver window's handlers. Destroying it closes the window.
class MonitorWindow {
 public:
  virtual ~MonitorWindow() = default;
  // Shown above every window that is not itself always on top.
  virtual void show_on_top() = 0;
  // The screen's pixels inside the monitor's area, for its backdrop.
  virtual ScreenCapture& screen() = 0;
  // The window's persistent image: each frame is copied in and the window repainted.
  virtual FrameSink& image() = 0;
};

// Opening a window over a monitor besides the primary. Only in the full-screen run.
class MonitorWindows {
 public:
  virtual ~MonitorWindows() = default;
  // A window over `monitor`, hidden.
  virtual std::unique_ptr<MonitorWindow> open_monitor_window(const Monitor& monitor) = 0;
};

}  // namespace nagiroo
