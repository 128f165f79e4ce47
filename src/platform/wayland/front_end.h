// Which display system a start of `nagiroo` runs on, and the run on Wayland.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/random_source.h"
#include "engine/show.h"
#include "engine/sprite_sheets.h"
#include "platform/linux/command_line.h"
#include "program/program.h"

namespace nagiroo::wayland {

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
DisplayChoice choose_display_system(const x11::CommandLine& command,
                                    const EnvironmentLookup& environment);

// The whole run on Wayland, from start-up to the end, with the command line's settings for
// this run laid over the stored ones; output i (in the order they were announced) takes the
// random numbers of `random_for_monitor(i)`. Returns the exit code; a run that a termination
// signal ended ends the process by that signal instead, once it is cleaned up.
int run(const std::string& argument_text, const x11::SettingsOverride& settings,
        const SpriteSheets& sheets, const RandomForMonitor& random_for_monitor, Pipeline pipeline);

}  // namespace nagiroo::wayland
