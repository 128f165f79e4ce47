// nagiroo: the screen saver on X11, with the switches of a Windows screen saver and the
// options of an XScreenSaver hack (see command_line.h and `nagiroo --help`):
//   nagiroo /s | /p ID | /c | /a       full screen, the still preview, the dialog, nothing
//   nagiroo --root                     XScreenSaver's hack: in $XSCREENSAVER_WINDOW's window
//   nagiroo --window-id ID | --window  inside a window of someone else, or of its own
//   nagiroo --add-to-xscreensaver      nagiroo in the programs: list of ~/.xscreensaver
// With $WAYLAND_DISPLAY set, the Windows-style switches other than the dialog run on Wayland;
// $NAGIROO_BACKEND=x11 or wayland chooses (see platform/wayland/front_end.h).
// $NAGIROO_SEED (a decimal number N) fixes the random numbers, for tests: monitor i (0 the
// primary) takes seed N + i.
// $NAGIROO_PIPELINE=full rebuilds and presents the whole frame every tick, for benchmarks.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/embedded_assets.h"
#include "engine/random_source.h"
#include "platform/posix/termination_signals.h"
#include "platform/linux/command_line.h"
#include "platform/linux/home_folder.h"
#include "platform/x11/own_window.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_host.h"
#include "platform/linux/xscreensaver_programs.h"
#include "program/program.h"
#include "settings_dialog/settings_dialog.h"
#include "startup/start_up.h"
#ifdef NAGIROO_WITH_WAYLAND
#include "platform/wayland/front_end.h"
#endif

namespace {

// The size of a window of its own before the user resizes it.
constexpr int kOwnWindowWidth = 640;
constexpr int kOwnWindowHeight = 480;

// $NAGIROO_SEED, when set; a bad one ends the program.
std::optional<unsigned long long> fixed_seed() {
  const char* seed = std::getenv("NAGIROO_SEED");
  if (seed == nullptr || seed[0] == '\0') return std::nullopt;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(seed, &end, 10);
  if (*end == '\0') return value;
  std::fprintf(stderr, "nagiroo: NAGIROO_SEED must be a decimal number, not '%s'\n", seed);
  std::exit(2);
}

// Monitor i takes seed N + i.
std::unique_ptr<nagiroo::RandomSource> make_random(std::optional<unsigned long long> seed,
                                                   int monitor) {
  if (seed) return std::make_unique<nagiroo::SeededRandom>(*seed + static_cast<unsigned>(monitor));
  return std::make_unique<nagiroo::ClockRandom>();
}

nagiroo::Pipeline pipeline_from_environment() {
  const char* pipeline = std::getenv("NAGIROO_PIPELINE");
  if (pipeline != nullptr && std::string_view(pipeline) == "full") return nagiroo::Pipeline::full;
  return nagiroo::Pipeline::damage;
}

int edit_xscreensaver_list(nagiroo::x11::Action action) {
  const auto file = nagiroo::x11::xscreensaver_file();
  if (!file) {
    std::fprintf(stderr, "nagiroo: %s, so there is no ~/.xscreensaver\n",
                 nagiroo::x11::home_folder().problem.c_str());
    return 1;
  }
  const nagiroo::x11::ListReport report = action == nagiroo::x11::Action::add_to_xscreensaver
                                              ? nagiroo::x11::add_nagiroo_to(*file)
                                              : nagiroo::x11::remove_nagiroo_from(*file);
  std::fprintf(report.exit_code == 0 ? stdout : stderr, "nagiroo: %s\n", report.message.c_str());
  return report.exit_code;
}

// One run of the program until it ends. Sets `restart` when its window changed size.
int run_once(nagiroo::x11::Connection& connection, const nagiroo::x11::CommandLine& command,
             const nagiroo::x11::AnimationWindow& animation, bool& restart) {
  const std::optional<unsigned long long> seed = fixed_seed();
  std::unique_ptr<nagiroo::RandomSource> random = make_random(seed, 0);
  const nagiroo::SpriteSheets sheets = nagiroo::load_embedded_sprite_sheets();
  nagiroo::x11::X11Host host(connection, command.argument_text, animation, command.settings);
  nagiroo::Program program(host, sheets, *random);
  program.random_for_monitor = [seed](int monitor) { return make_random(seed, monitor); };
  program.show.pipeline = pipeline_from_environment();
  nagiroo::SettingsDialog dialog(program, host);
  host.attach(program);
  int code = 1;
  try {
    nagiroo::start_up(program, dialog);
    code = host.run();
  } catch (const std::exception& error) {
    nagiroo::shutdown(program);
    std::fprintf(stderr, "nagiroo: %s\n", error.what());
    return 1;
  }
  nagiroo::shutdown(program);
  restart = host.restart_requested();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  using nagiroo::x11::Action;
  using nagiroo::x11::Place;
  const nagiroo::x11::CommandLine command =
      nagiroo::x11::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  switch (command.action) {
    case Action::help:
      std::fputs(nagiroo::x11::usage_text().c_str(), stdout);
      return 0;
    case Action::usage_error:
      std::fprintf(stderr, "nagiroo: %s\n%s", command.error.c_str(),
                   nagiroo::x11::usage_text().c_str());
      return 1;
    case Action::add_to_xscreensaver:
    case Action::remove_from_xscreensaver:
      return edit_xscreensaver_list(command.action);
    case Action::run:
      break;
  }
  const std::optional<unsigned long long> seed = fixed_seed();  // a bad seed ends here
#ifdef NAGIROO_WITH_WAYLAND
  const auto choice = nagiroo::wayland::choose_display_system(
      command, [](const char* name) { return std::getenv(name); });
  if (!choice.error.empty()) {
    std::fprintf(stderr, "nagiroo: %s\n", choice.error.c_str());
    return 1;
  }
  if (choice.system == nagiroo::wayland::DisplaySystem::wayland) {
    try {
      return nagiroo::wayland::run(
          command.argument_text, command.settings, nagiroo::load_embedded_sprite_sheets(),
          [seed](int monitor) { return make_random(seed, monitor); }, pipeline_from_environment());
    } catch (const std::exception& error) {
      std::fprintf(stderr, "nagiroo: %s\n", error.what());
      return 1;
    }
  }
#endif

  nagiroo::x11::Connection connection;
  if (!connection) {
    std::fprintf(stderr, "nagiroo: cannot open the X display '%s'\n",
                 std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "");
    return 1;
  }
  try {
    std::optional<nagiroo::x11::OwnWindow> own;
    nagiroo::x11::AnimationWindow animation;
    if (command.place == Place::window_id) {
      if (!nagiroo::x11::window_geometry(connection.display(), command.window)) {
        std::fprintf(stderr, "nagiroo: there is no window 0x%lx to animate in\n", command.window);
        return 1;
      }
      animation.window = command.window;
    } else if (command.place == Place::own_window) {
      own.emplace(connection.display(), kOwnWindowWidth, kOwnWindowHeight);
      own->show();
      animation = {own->id(), &*own};
    } else if (command.place == Place::root) {
      // A window id that names no window is refused as -window-id refuses it: a host that
      // starts the hack again with a stale id would get a full-screen saver back after every
      // key. A value that is no window id at all still runs full screen.
      const char* named = std::getenv("XSCREENSAVER_WINDOW");
      const auto window = named != nullptr ? nagiroo::x11::parse_window_id(named) : std::nullopt;
      if (window && !nagiroo::x11::window_geometry(connection.display(), *window)) {
        std::fprintf(stderr,
                     "nagiroo: XSCREENSAVER_WINDOW=%s: there is no such window to animate in\n",
                     named);
        return 1;
      }
      if (window) animation.window = *window;
    }
    for (;;) {
      bool restart = false;
      const int code = run_once(connection, command, animation, restart);
      if (restart) continue;
      // A run that a signal ended ends the process by that signal, its windows gone first.
      own.reset();
      nagiroo::posix::end_by_termination_signal();
      return code;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "nagiroo: %s\n", error.what());
    return 1;
  }
}
