// The run of the program on Wayland.
#pragma once

#include "engine/frame_pipeline.h"
#include "engine/random_source.h"
#include "engine/sprite_sheets.h"
#include "program/program.h"
#include "startup/start_request.h"

namespace nagiroo::wayland {

// The whole run on Wayland, from start-up to the end, as `request` asks; output i (in the order
// they were announced) takes the random numbers of `random_for_monitor(i)`. Returns the exit code;
// a run that a termination signal ended ends the process by that signal instead, once it is cleaned
// up.
int run(const StartRequest& request, const SpriteSheets& sheets,
        const RandomForMonitor& random_for_monitor, Pipeline pipeline);

}  // namespace nagiroo::wayland
