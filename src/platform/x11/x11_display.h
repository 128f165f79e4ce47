// The X connection and the small window queries the backend needs.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <string_view>

#include "engine/geometry.h"

namespace nagiroo::x11 {

// Opens the display named by $DISPLAY and installs error handlers that keep the program
// running when a request fails (a window that went away, a refused grab).
class Connection {
 public:
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // False when no display could be opened.
  explicit operator bool() const { return display_ != nullptr; }
  Display* display() const { return display_; }
  int screen() const { return DefaultScreen(display_); }
  Window root() const { return RootWindow(display_, screen()); }
  int screen_width() const { return DisplayWidth(display_, screen()); }
  int screen_height() const { return DisplayHeight(display_, screen()); }

 private:
  Display* display_ = nullptr;
};

// Installs the forgiving error handler on a display opened by someone else (FLTK).
void install_error_handlers();

// Notes the protocol errors of the requests made while it lives (the handler of
// install_error_handlers must be in place); its destructor waits for the server's
// answers so that no error of its requests arrives later.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display);
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  // Waits for the server and tells whether any request failed.
  bool failed();
  // Called by the error handler for each failed request.
  void note_error(unsigned long serial);

 private:
  void wait_for_answers();

  Display* display_;
  unsigned long first_request_;
  unsigned long synced_before_ = 0;  // the next request when it last waited for the server
  bool failed_ = false;
};

// A text property of 8-bit items, at most `max_longs` times four bytes of it; nullopt when the
// window has no such property.
inline constexpr long kLargeProperty = 1 << 20;
std::optional<std::string> text_property(Display* display, Window window, Atom property, Atom type,
                                         long max_longs = 1024);

// The title of a window from _NET_WM_NAME (UTF-8) or else WM_NAME; nullopt when it has none or
// the window does not exist.
std::optional<std::string> window_title(Display* display, Window window);

// Sets WM_NAME and _NET_WM_NAME.
void set_window_title(Display* display, Window window, std::string_view title);

// The one-copy claim on a display: the selection "_NAGIROO_RUNNING", which only this program
// asks for and only one client can own. The server gives it up when its owner's connection
// closes, also when the process is killed.
class InstanceClaim {
 public:
  InstanceClaim() = default;
  ~InstanceClaim();
  InstanceClaim(const InstanceClaim&) = delete;
  InstanceClaim& operator=(const InstanceClaim&) = delete;

  // Takes the selection unless another client owns it; true when this one owns it now.
  bool take(Display* display);
  // Whether a client owns it (another copy, when this one did not take it).
  static bool held_by_another(Display* display);

 private:
  static Atom selection(Display* display);
  Display* display_ = nullptr;
  Window window_ = None;  // owns the selection; never shown
};

// The window's outer rectangle on the screen (relative to the root window); nullopt when no such
// window exists.
std::optional<Rect> window_geometry(Display* display, Window window);

// The window manager's frame around a dialog window, pixels on each side.
struct FrameExtents {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
};

// The frame a window manager puts around a window like the dialog, asked for with
// _NET_REQUEST_FRAME_EXTENTS on a window of our own that is never shown. All zero without a
// window manager, or when it does not answer within a moment.
FrameExtents frame_extents(Display* display);

// Stops the window manager's close box, menu and resize handles where it honours the Motif
// hints, leaving the border and the title bar.
void remove_close_box(Display* display, Window window);

}  // namespace nagiroo::x11
