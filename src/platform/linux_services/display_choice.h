// Which display system a start of `nagiroo` runs on.
#pragma once

#include <functional>
#include <string>

#include "platform/linux_services/command_line.h"

namespace nagiroo::linux_entry {

enum class DisplaySystem { x11, wayland };

// Reads one environment variable; nullptr when it is not set.
using EnvironmentLookup = std::function<const char*(const char* name)>;

struct DisplayChoice {
  DisplaySystem system = DisplaySystem::x11;
  std::string error;  // a bad NAGIROO_BACKEND: the start ends with this message
};

// NAGIROO_BACKEND=x11 or wayland decides for the full-screen saver, the preview and the
// password switch, given as Windows-style switches or as -root. Otherwise Wayland when
// WAYLAND_DISPLAY is set and nothing asks for X11: XScreenSaver's window
// ($XSCREENSAVER_WINDOW) or its -root. Always X11: the settings dialog (/c or no switch, an
// FLTK window that runs under XWayland there) and the X windows of -window-id and -window.
DisplayChoice choose_display_system(const CommandLine& command,
                                    const EnvironmentLookup& environment);

}  // namespace nagiroo::linux_entry
