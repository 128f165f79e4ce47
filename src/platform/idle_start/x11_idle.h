// X11's idle time: the milliseconds since the last input, as the server's MIT-SCREEN-SAVER
// extension tells them.
#pragma once

#include <chrono>
#include <memory>

#include "platform/idle_start/idle_source.h"

namespace nagiroo::idle_start {

// What the X server of $DISPLAY offers.
struct X11Session {
  bool connected = false;
  bool xscreensaver_runs = false;      // an XScreenSaver daemon's window is there
  std::unique_ptr<IdleSource> source;  // null without the extension
};

X11Session open_x11_session(std::chrono::milliseconds threshold);

}  // namespace nagiroo::idle_start
