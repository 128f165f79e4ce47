// Where the X server's monitors are, and the density the user asked for.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <vector>

#include "engine/geometry.h"

namespace nagiroo::x11 {

// The monitors of the default screen, each as its area on the root window: the RandR 1.5 monitors
// where the server lists them, else the Xinerama heads, else the screen itself. The primary comes
// first (RandR's primary, the first head), then the rest in the server's order. Never empty.
std::vector<Rect> server_monitors(Display* display);

// "Xft.dpi" of the resource database in the root window's RESOURCE_MANAGER property, read
// afresh on each call; nullopt when it is not set or not a positive number.
std::optional<double> resource_dpi(Display* display);

}  // namespace nagiroo::x11
