#include "platform/wayland/front_end.h"

#include <cstdio>
#include <exception>

#include "platform/posix/termination_signals.h"
#include "platform/wayland/wayland_host.h"
#include "program/program.h"
#include "settings_dialog/settings_dialog.h"
#include "startup/start_up.h"

namespace nagiroo::wayland {
namespace {

// The run until it ends, its surfaces and its connection gone.
int run_to_the_end(const std::string& argument_text, const linux_entry::SettingsOverride& settings,
                   const SpriteSheets& sheets, const RandomForMonitor& random_for_monitor,
                   Pipeline pipeline) {
  try {
    WaylandHost host(argument_text, settings);
    const std::unique_ptr<RandomSource> random = random_for_monitor(0);
    Program program(host, sheets, *random);
    program.random_for_monitor = random_for_monitor;
    program.show.pipeline = pipeline;
    SettingsDialog dialog(program, host);
    host.attach(program);
    try {
      start_up(program, dialog);
      const int code = host.run();
      shutdown(program);
      return code;
    } catch (...) {
      shutdown(program);
      throw;
    }
  } catch (const ConnectionLost& error) {
    std::fprintf(stderr, "nagiroo: %s\n", error.what());
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "nagiroo: %s\n", error.what());
    return 1;
  }
}

}  // namespace

int run(const std::string& argument_text, const linux_entry::SettingsOverride& settings,
        const SpriteSheets& sheets, const RandomForMonitor& random_for_monitor, Pipeline pipeline) {
  const int code = run_to_the_end(argument_text, settings, sheets, random_for_monitor, pipeline);
  posix::end_by_termination_signal();
  return code;
}

}  // namespace nagiroo::wayland
