/*
 * Runs the program on Wayland and yields its exit code: an inner function owns the host and turns
 * exceptions into a stderr message and code 1, and the outer one deals with termination signals
 * afterwards.
 */
#include "platform/wayland/front_end.h"

#include <cstdio>
#include <exception>

#include "platform/posix/termination_signals.h"
#include "platform/wayland/wayland_host.h"
#include "program/failure_text.h"
#include "program/translation.h"
#include "startup/run_program.h"

namespace nagiroo::wayland {
namespace {

// The run until it ends, its surfaces and its connection gone.
int run_to_the_end(const StartRequest& request, const SpriteSheets& sheets,
                   const RandomForMonitor& random_for_monitor, Pipeline pipeline) {
  try {
    // Inside the try, so a host that cannot be built also ends in a message and code 1.
    WaylandHost host(request.mode);
    if (request.mode == StartMode::preview) {
      // Wayland has no window of another program to draw into.
      std::fprintf(stderr, "nagiroo: %s\n",
                   tr("the preview (/p) draws into another program's window, which Wayland does "
                      "not allow; run it under X11 (NAGIROO_BACKEND=x11 with XWayland)"));
      return 1;
    }
    return run_program(
        {request, host.parts(), host.events(), sheets, random_for_monitor, pipeline});
  } catch (const std::exception& error) {
    std::fprintf(stderr, "nagiroo: %s\n", failure_text(error).c_str());
    return 1;
  }
}

}  // namespace

int run(const StartRequest& request, const SpriteSheets& sheets,
        const RandomForMonitor& random_for_monitor, Pipeline pipeline) {
  const int code = run_to_the_end(request, sheets, random_for_monitor, pipeline);
  // Only here is the host, a local of the call above, already destroyed; ending the process
  // earlier would skip its destructor.
  posix::end_by_termination_signal();
  return code;
}

}  // namespace nagiroo::wayland
