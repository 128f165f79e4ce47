// nagiroo-render: the animation without a display.
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <string_view>
#include <vector>

#include "assets/embedded_assets.h"
#include "platform/headless/headless_render.h"

namespace {

// The first Ctrl-C stops the render at the end of its frame and removes the outputs; a second
// one ends the program at once.
extern "C" void stop_render(int signal_number) {
  nagiroo::render_interrupted.store(true);
  std::signal(signal_number, SIG_DFL);
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGINT, stop_render);
  std::signal(SIGTERM, stop_render);
  std::signal(SIGPIPE, SIG_IGN);  // a closed trace reader ends the run after the clean-up
  std::ios::sync_with_stdio(false);
  const std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
  return nagiroo::render_main(
      args, &nagiroo::load_embedded_sprite_sheets,
      {std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1, ::isatty(STDOUT_FILENO) == 1});
}
