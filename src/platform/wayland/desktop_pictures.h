// The desktop picture of each output as the program asks for it: from grim
// (desktop_capture.h), those of every output taken at once before the run makes its first
// surface (a compositor may show only a fullscreen surface to grim once there is one), and
// black with one line on stderr why where there is none or grim's is all black.
#pragma once

#include <cstdint>
#include <map>

#include "engine/frame_pipeline.h"
#include "platform/wayland/desktop_capture.h"

namespace nagiroo::posix {
class EventLoop;
}

namespace nagiroo::wayland {

class WaylandDisplay;
class WaylandSession;

class DesktopPictures {
 public:
  DesktopPictures(WaylandDisplay& display, posix::EventLoop& loop, const WaylandSession& session)
      : display_(display), loop_(loop), session_(session) {}

  // The desktop picture of an output (0: the primary). During the set-up the first one asked
  // for takes those of every output at once, so that a slow grim keeps the outputs uncovered
  // once, not once an output.
  DesktopPicture take(std::uint32_t global);
  // Before the run's first surface: where the program shows the desktop, takes the pictures of
  // every output now. Does nothing after the first call.
  void take_before_surfaces();
  // Copies the picture of an output into `into`; leaves it black and says why once a run
  // where there is none.
  void capture_into(std::uint32_t global, Surface& into);
  // The saver has shown: pictures taken from now on are one output's, and those not asked for
  // are dropped.
  void set_up_over();

 private:
  // Says once a run why there is no picture.
  void report(const DesktopPicture& desktop);

  WaylandDisplay& display_;
  posix::EventLoop& loop_;
  const WaylandSession& session_;
  bool set_up_done_ = false;
  bool reported_ = false;
  bool surfaces_made_ = false;
  std::map<std::uint32_t, DesktopPicture> set_up_desktops_;  // taken, not yet asked for
};

// The desktop picture of one output (0: the primary), as the program's screen capture.
class DesktopCapture final : public ScreenCapture {
 public:
  DesktopCapture(DesktopPictures& pictures, std::uint32_t global)
      : pictures_(pictures), global_(global) {}
  void capture_screen(Surface& into) override { pictures_.capture_into(global_, into); }

 private:
  DesktopPictures& pictures_;
  std::uint32_t global_;
};

}  // namespace nagiroo::wayland
