// The ordinary window that -window animates in: managed by the window manager, resizable,
// closed by its close box.
#pragma once

#include <X11/Xlib.h>

namespace nagiroo::x11 {

// Its title is the program's name, not "Nagiroo": that title belongs to the settings dialog
// and a window carrying it would stop every later start.
inline constexpr const char* kOwnWindowTitle = "nagiroo";

class OwnWindow {
 public:
  OwnWindow(Display* display, int width, int height);
  ~OwnWindow();
  OwnWindow(const OwnWindow&) = delete;
  OwnWindow& operator=(const OwnWindow&) = delete;

  Window id() const { return window_; }
  // Maps it and waits (at most a few seconds) until it is on the screen, so that its size
  // is the one the window manager gave it.
  void show();
  // Whether the event is the window manager asking to close it.
  bool is_close_request(const XEvent& event) const;

 private:
  Display* display_;
  Window window_ = None;
  Atom wm_protocols_ = None;
  Atom wm_delete_window_ = None;
};

}  // namespace nagiroo::x11
