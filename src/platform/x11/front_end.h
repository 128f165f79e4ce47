// The run of the program on X11.
#pragma once

#include "engine/frame_pipeline.h"
#include "engine/sprite_sheets.h"
#include "platform/linux_services/command_line.h"
#include "program/program.h"

namespace nagiroo::x11 {

// The whole run on X11, in the place the command line names (full screen or the switch's
// window, XScreenSaver's window, someone else's window, or one of its own), with the command
// line's settings for this run laid over the stored ones; monitor i (0 the primary) takes the
// random numbers of `random_for_monitor(i)`. A run in someone else's window starts again when
// that window changes size. Returns the exit code; a run that a termination signal ended ends
// the process by that signal instead, its windows gone first.
int run(const linux_entry::CommandLine& command, const SpriteSheets& sheets,
        const RandomForMonitor& random_for_monitor, Pipeline pipeline);

}  // namespace nagiroo::x11
