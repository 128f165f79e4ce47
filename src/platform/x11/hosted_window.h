// A hack's run on X11: the window it animates in instead of a screen of its own.
#pragma once

#include <X11/Xlib.h>

#include <optional>

#include "startup/start_request.h"

namespace nagiroo::x11 {

class OwnWindow;

// The window named by $XSCREENSAVER_WINDOW (as linux_entry::parse_window_id reads it), if it
// names one.
std::optional<Window> xscreensaver_window(Display* display);

// Where a hack's run animates instead of on a screen of its own: a window of someone else
// (XScreenSaver's, or the one -window-id names) or the one -window made. The owner of the
// window decides when the show ends: input inside it never does, except q and Escape in a
// window of its own.
struct AnimationWindow {
  Window window = None;  // None: XScreenSaver's, when $XSCREENSAVER_WINDOW names one and /s runs
  const OwnWindow* own = nullptr;  // the window -window made, when it is that one
};

// The window a run animates in: the one it was given, or XScreenSaver's for /s; None for a screen
// of its own.
Window animation_window_for(Display* display, StartMode mode, const AnimationWindow& animation);

}  // namespace nagiroo::x11
