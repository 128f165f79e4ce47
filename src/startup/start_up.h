// The start-up procedure: what runs once, before any event, for the mode a start asks for.
#pragma once

#include "startup/start_request.h"

namespace nagiroo {

struct Program;
struct SettingsDialog;

// Runs once at start, in every mode: the single-instance guard, load_options with the request's
// settings for this run laid over them, and the set-up of the request's mode. Returns without
// waiting; everything after happens in handlers.
void start_up(Program& program, SettingsDialog& dialog, const StartRequest& request);

}  // namespace nagiroo
