// The outputs as the program's monitors, and the fullscreen surface on each (the saver
// window's on the primary, a monitor window's on each other).
//
// Wayland tells a client no layout of the outputs. Each output gets a place of its own in a
// row that exists only here: kOutputSlot pixels apart, in the order they were announced, the
// primary at (0, 0). So no two outputs share an area, and one that comes or goes moves none of
// the others.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/frame_pipeline.h"
#include "platform/wayland/output_window.h"
#include "program/monitors.h"
#include "program/session.h"

namespace nagiroo::wayland {

class DesktopPictures;
class WaylandDisplay;
class WaylandSession;
struct Output;

// The distance between the left edges of two outputs in the made-up row.
inline constexpr std::int32_t kOutputSlot = 32768;
// How long a tick waits for the compositor to give back the buffer frames are composed in,
// before and again after putting a copy on screen; and how long ticks may be put off for it
// before frames are copied out instead.
inline constexpr std::chrono::milliseconds kBufferWait{20};
inline constexpr std::chrono::milliseconds kBuffersHeldLimit{1000};

// The compositor sizes, places and stacks fullscreen surfaces itself: the program only lists
// the outputs and opens a window on each.
class WaylandMonitors final : public ScreenGeometry, public MonitorList, public MonitorWindows {
 public:
  WaylandMonitors(WaylandDisplay& display, DesktopPictures& desktops, const WaylandSession& session)
      : display_(display), desktops_(desktops), session_(session) {}
  ~WaylandMonitors() override;
  WaylandMonitors(const WaylandMonitors&) = delete;
  WaylandMonitors& operator=(const WaylandMonitors&) = delete;

  // The primary's size, as the compositor gives its surface once there is one.
  Size screen_size() override;
  std::vector<Monitor> monitors() override;
  std::unique_ptr<MonitorWindow> open_monitor_window(const Monitor& monitor) override;

  // The window on an output (0: the saver's), made when there is none yet; nullptr when the
  // output is gone. The desktop pictures of the set-up are taken before the first surface.
  OutputWindow* window_on(std::uint32_t global);
  OutputWindow* existing_window(std::uint32_t global) const;
  // Drops the window on `global` if it is still `window`.
  void drop_window(std::uint32_t global, const OutputWindow* window);
  // Whether the compositor gave a window another size since the program was told.
  bool take_size_changes();
  // The compositor or the user asked to close one of the windows.
  bool close_requested() const;
  // There are windows, and the compositor draws none of them (OutputWindow::unseen).
  bool all_unseen(std::chrono::steady_clock::time_point now) const;
  // Before the program draws: waits a little until the compositor holds none of the buffers
  // the frames are composed in. False when the frame should wait for a later tick.
  bool wait_until_drawable();
  // Called before the output's wl_output is released.
  void output_removed(Output& output);

 private:
  class WaylandMonitorWindow;

  WaylandDisplay& display_;
  DesktopPictures& desktops_;
  const WaylandSession& session_;
  std::map<std::uint32_t, std::unique_ptr<OutputWindow>> windows_;  // by output global
  // Since when ticks have been put off for buffers the compositor holds.
  std::optional<std::chrono::steady_clock::time_point> buffers_held_since_;
};

// The image of the window on one output (0: the saver window's).
class OutputSink final : public FrameSink {
 public:
  OutputSink(WaylandMonitors& monitors, std::uint32_t global)
      : monitors_(monitors), global_(global) {}
  Surface frame_surface(int width, int height) override;
  void present(const Surface& frame, const Rect& changed) override;

 private:
  WaylandMonitors& monitors_;
  std::uint32_t global_;
};

}  // namespace nagiroo::wayland
