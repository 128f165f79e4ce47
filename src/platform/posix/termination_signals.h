// The signals that end a run (SIGTERM, SIGINT, SIGHUP), read by an event loop from a signalfd
// among its other descriptors, so that they never interrupt the program between two steps.
#pragma once

#include <functional>

namespace nagiroo::posix {

// Blocks the three signals for the process. Returns `fd` when it is already open, else a new
// non-blocking signalfd that reads them (-1 when none could be made).
int catch_termination_signals(int fd);

// Reads every signal waiting on `fd` and hands each one's number to `on_signal`. The first
// signal read is kept: it ends the run, and then the process (end_by_termination_signal).
void read_termination_signals(int fd, const std::function<void(int)>& on_signal);

// Once the run is cleaned up: when a termination signal ended it, ends the process by that
// signal (its default action restored and the signal raised), so that the parent sees the
// process killed by it, as it would any program that ends on the signal. Returns otherwise.
void end_by_termination_signal();

}  // namespace nagiroo::posix
