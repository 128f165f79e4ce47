// The desktop picture the way XScreenSaver's own image hacks take it: its helper
// xscreensaver-getimage draws into an off-screen pixmap of the window's size, following the
// user's choice in XScreenSaver's settings (the desktop as it was before blanking, a picture
// from the image folder, or what the helper draws when neither is allowed). The screenshot
// the daemon keeps behind that choice is never read here.
#pragma once

#include <X11/Xlib.h>

#include <string>

#include "engine/frame_pipeline.h"

namespace nagiroo::x11 {

// $NAGIROO_GETIMAGE when set (for tests), otherwise XScreenSaver's own place for the helper.
std::string desktop_picture_helper();

class HelperDesktopPicture final : public ScreenCapture {
 public:
  // `window` is the window the animation lives in: XScreenSaver's, or the one named by
  // -window-id. The helper reads the user's choice and that window's screenshot itself.
  HelperDesktopPicture(Display* display, Window window) : display_(display), window_(window) {}

  // The signalfd of the termination signals: a signal while the helper runs stops it (and
  // whatever it started) at once, and is left there for the event loop.
  void watch_termination(int fd) { termination_fd_ = fd; }

  // Fills `into` with the helper's picture at the surface's size; black, with one line on
  // standard error, when the helper is missing, fails or takes too long, or a termination
  // signal comes while it runs. A server that goes away while it runs ends the run at once, the
  // helper stopped first.
  void capture_screen(Surface& into) override;

 private:
  // Runs the helper onto `pixmap`; an empty text on success, else what went wrong.
  std::string run_helper(Pixmap pixmap);

  Display* display_;
  Window window_;
  int termination_fd_ = -1;
  bool display_lost_ = false;  // the server hung up while the helper ran
};

}  // namespace nagiroo::x11
