// Where a run on X11 draws: over the whole screen from the primary monitor's corner, or in a
// window it was given (a hack's run).
#pragma once

#include <X11/Xlib.h>

#include <optional>

#include "engine/geometry.h"
#include "platform/x11/hosted_window.h"
#include "program/session.h"
#include "startup/start_request.h"

namespace nagiroo::x11 {

class RunPlace final : public ScreenGeometry {
 public:
  RunPlace(Display* display, StartMode mode, const AnimationWindow& animation);

  // Whether the run animates in a window it was given, and which.
  bool hosted() const { return hosted_in_ != None; }
  Window hosted_in() const { return hosted_in_; }
  // The window -window made, when the run animates in that one.
  const OwnWindow* own_window() const { return own_window_; }
  // The host window's size, read once: every part of the run takes this one.
  const std::optional<Rect>& hosted_size() const { return hosted_size_; }
  // Started with /s on a screen of its own.
  bool full_screen() const { return full_screen_ && !hosted(); }

  // Screen coordinates have their origin at the primary monitor's top-left corner on the root
  // window, as it was when the full-screen run began; elsewhere at the root's.
  int origin_x() const { return origin_x_; }
  int origin_y() const { return origin_y_; }

  // The primary monitor on the root window, asked afresh.
  Rect primary_area() const;
  // The screen is the primary monitor, as on Windows; in a window it was given, that window.
  Size screen_size() override;

  // The size the run's window was made at, which a resize of the host window is held against.
  void started_at(int width, int height) {
    started_width_ = width;
    started_height_ = height;
  }
  // Whether the event tells that the host window now has another size than the run started at.
  bool host_window_resized(const XConfigureEvent& event) const;

 private:
  Display* display_;
  Window hosted_in_;
  const OwnWindow* own_window_;
  std::optional<Rect> hosted_size_;
  bool full_screen_;
  int origin_x_ = 0;
  int origin_y_ = 0;
  int started_width_ = 0;
  int started_height_ = 0;
};

}  // namespace nagiroo::x11
