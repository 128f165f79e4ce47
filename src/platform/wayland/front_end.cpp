#include "platform/wayland/front_end.h"

#include <cstdio>
#include <exception>
#include <string_view>

#include "platform/posix/termination_signals.h"
#include "platform/wayland/wayland_host.h"
#include "program/program.h"
#include "settings_dialog/settings_dialog.h"
#include "startup/start_up.h"

namespace nagiroo::wayland {
namespace {

bool is_set(const char* value) {
  return value != nullptr && value[0] != '\0';
}

}  // namespace

DisplayChoice choose_display_system(const x11::CommandLine& command,
                                    const EnvironmentLookup& environment) {
  using x11::Place;
  // These are X windows, or an X11 dialog, whatever the session.
  const bool needs_x11 = command.place == Place::window_id || command.place == Place::own_window ||
                         (command.place == Place::as_switch &&
                          start_mode(command_switch(command.argument_text)) == StartMode::settings);
  const char* forced = environment("NAGIROO_BACKEND");
  if (is_set(forced)) {
    const std::string_view name = forced;
    if (name == "x11") return {DisplaySystem::x11, {}};
    if (name == "wayland") return {needs_x11 ? DisplaySystem::x11 : DisplaySystem::wayland, {}};
    return {DisplaySystem::x11,
            "NAGIROO_BACKEND must be x11 or wayland, not '" + std::string(name) + "'"};
  }
  if (needs_x11 || command.place == Place::root) return {DisplaySystem::x11, {}};
  if (!is_set(environment("WAYLAND_DISPLAY"))) return {DisplaySystem::x11, {}};
  if (is_set(environment("XSCREENSAVER_WINDOW"))) return {DisplaySystem::x11, {}};
  return {DisplaySystem::wayland, {}};
}

namespace {

// The run until it ends, its surfaces and its connection gone.
int run_to_the_end(const std::string& argument_text, const x11::SettingsOverride& settings,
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

int run(const std::string& argument_text, const x11::SettingsOverride& settings,
        const SpriteSheets& sheets, const RandomForMonitor& random_for_monitor, Pipeline pipeline) {
  const int code = run_to_the_end(argument_text, settings, sheets, random_for_monitor, pipeline);
  posix::end_by_termination_signal();
  return code;
}

}  // namespace nagiroo::wayland
