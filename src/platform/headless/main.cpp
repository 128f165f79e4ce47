// nagiroo-render: the animation without a display.
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <ostream>
#include <string_view>
#include <vector>

#include "assets/embedded_assets.h"
#include "platform/headless/headless_render.h"
#include "platform/headless/output_file.h"
#include "platform/posix/user_language.h"

namespace {

// The first Ctrl-C, kill or hang-up stops the render at the end of its frame and removes the
// outputs; a second one ends the program at once.
extern "C" void stop_render(int signal_number) {
  nagiroo::render_stop_signal.store(signal_number);
  nagiroo::render_interrupted.store(true);
  std::signal(signal_number, SIG_DFL);
}

void on_stop_signal(int signal_number) {
  struct sigaction action {};
  action.sa_handler = stop_render;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a call that waits (a pipe nobody reads, a full pipe) returns at once, so
  // even the first signal ends such a wait.
  action.sa_flags = 0;
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  // Its messages in the user's language; the trace and the files stay the same in every one.
  nagiroo::posix::use_user_language();
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) on_stop_signal(signal_number);
  // A reader that goes away (a closed trace or GIF pipe) gives a write error, and the run
  // ends after the clean-up.
  std::signal(SIGPIPE, SIG_IGN);
  std::ios::sync_with_stdio(false);
  // The trace goes out so that a stop also ends a wait for a reader that reads nothing.
  nagiroo::StoppableOutput trace_buffer(STDOUT_FILENO, &nagiroo::render_interrupted);
  std::ostream trace(&trace_buffer);
  const std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
  return nagiroo::render_main(
      args, &nagiroo::load_embedded_sprite_sheets,
      {trace, std::cerr, ::isatty(STDERR_FILENO) == 1, ::isatty(STDOUT_FILENO) == 1});
}
