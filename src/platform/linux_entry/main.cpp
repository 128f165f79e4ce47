// nagiroo: the screen saver on Linux, with the switches of a Windows screen saver and the
// options of an XScreenSaver hack (see command_line.h and `nagiroo --help`):
//   nagiroo /s | /p ID | /c | /a       full screen, the still preview, the dialog, nothing
//   nagiroo --root                     XScreenSaver's hack: in $XSCREENSAVER_WINDOW's window
//   nagiroo --window-id ID | --window  inside a window of someone else, or of its own
//   nagiroo --add-to-xscreensaver      nagiroo in the programs: list of ~/.xscreensaver
//   nagiroo --idle MINUTES             runs nagiroo /s each time the session is idle so long
//   nagiroo --install-autostart [MIN]  the session's autostart entry of --idle
// With $WAYLAND_DISPLAY set, the Windows-style switches other than the dialog run on Wayland;
// $NAGIROO_BACKEND=x11 or wayland chooses (see display_choice.h).
// $NAGIROO_SEED (decimal digits for N, 0 to 2^64-1) fixes the random numbers, for tests: monitor i
// (0 the primary) takes seed N + i. $NAGIROO_PIPELINE=full rebuilds and presents the whole frame
// every tick, for benchmarks. $NAGIROO_TICK_LOG names a file that gets a line per tick, for tests
// (see platform/posix/event_loop.h).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/embedded_assets.h"
#include "platform/idle_start/autostart_entry.h"
#include "platform/idle_start/idle_watch.h"
#include "platform/linux_services/command_line.h"
#include "platform/linux_services/display_choice.h"
#include "platform/linux_services/home_folder.h"
#include "platform/posix/user_language.h"
#include "platform/x11/front_end.h"
#include "platform/xscreensaver_list/xscreensaver_file_edit.h"
#include "program/failure_text.h"
#include "program/translation.h"
#include "startup/run_program.h"
#ifdef NAGIROO_WITH_WAYLAND
#include "platform/wayland/front_end.h"
#endif

namespace {

// $NAGIROO_SEED, when set; a bad one ends the program.
std::optional<std::uint64_t> fixed_seed() {
  const char* text = std::getenv("NAGIROO_SEED");
  const nagiroo::SeedSetting setting = nagiroo::read_seed_setting(text);
  if (!setting.bad) return setting.seed;
  const std::string message = nagiroo::fill_in(
      nagiroo::tr("{option} wants a whole number from {lowest} to {highest}, not '{value}'"),
      {{"option", "NAGIROO_SEED"},
       {"lowest", "0"},
       {"highest", std::to_string(std::numeric_limits<std::uint64_t>::max())},
       {"value", text}});
  std::fprintf(stderr, "nagiroo: %s\n", message.c_str());
  std::exit(2);
}

nagiroo::Pipeline pipeline_from_environment() {
  const char* pipeline = std::getenv("NAGIROO_PIPELINE");
  if (pipeline != nullptr && std::string_view(pipeline) == "full") return nagiroo::Pipeline::full;
  return nagiroo::Pipeline::damage;
}

int edit_xscreensaver_list(nagiroo::linux_entry::Action action) {
  const auto file = nagiroo::linux_entry::xscreensaver_file();
  if (!file) {
    const std::string message =
        // TRANSLATORS: {problem} is a whole statement, such as "HOME is not set".
        nagiroo::fill_in(nagiroo::tr("{problem}, so there is no ~/.xscreensaver"),
                         {{"problem", nagiroo::linux_entry::home_folder().problem}});
    std::fprintf(stderr, "nagiroo: %s\n", message.c_str());
    return 1;
  }
  const nagiroo::linux_entry::ListReport report =
      action == nagiroo::linux_entry::Action::add_to_xscreensaver
          ? nagiroo::linux_entry::add_nagiroo_to(*file)
          : nagiroo::linux_entry::remove_nagiroo_from(*file);
  std::fprintf(report.exit_code == 0 ? stdout : stderr, "nagiroo: %s\n", report.message.c_str());
  return report.exit_code;
}

// This program's own file, by its absolute path: the saver that --idle runs, and the Exec
// line of the autostart entry.
std::filesystem::path own_binary() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error);
}

int edit_autostart(const nagiroo::linux_entry::CommandLine& command) {
  std::string problem;
  const std::filesystem::path file = nagiroo::idle_start::autostart_file(
      std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), problem);
  if (file.empty()) {
    std::fprintf(stderr, "nagiroo: %s\n", problem.c_str());
    return 1;
  }
  const nagiroo::idle_start::AutostartReport report =
      command.action == nagiroo::linux_entry::Action::install_autostart
          ? nagiroo::idle_start::install_autostart(file, own_binary(), command.idle_minutes_text)
          : nagiroo::idle_start::remove_autostart(file);
  std::fprintf(report.exit_code == 0 ? stdout : stderr, "nagiroo: %s\n", report.message.c_str());
  return report.exit_code;
}

int watch_for_idleness(double minutes) {
  const auto threshold =
      std::chrono::milliseconds(static_cast<std::int64_t>(std::llround(minutes * 60000)));
  return nagiroo::idle_start::watch_and_start(std::max(threshold, std::chrono::milliseconds(1)),
                                              own_binary());
}

}  // namespace

int main(int argc, char** argv) {
  using nagiroo::linux_entry::Action;
  nagiroo::posix::use_user_language();
  const nagiroo::linux_entry::CommandLine command =
      nagiroo::linux_entry::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  switch (command.action) {
    case Action::help:
      std::fputs(nagiroo::linux_entry::usage_text().c_str(), stdout);
      return 0;
    case Action::version:
      std::fputs("nagiroo " NAGIROO_VERSION "\n", stdout);
      return 0;
    case Action::usage_error:
      std::fprintf(stderr, "nagiroo: %s\n%s", command.error.c_str(),
                   nagiroo::linux_entry::usage_text().c_str());
      return 1;
    case Action::add_to_xscreensaver:
    case Action::remove_from_xscreensaver:
      return edit_xscreensaver_list(command.action);
    case Action::install_autostart:
    case Action::remove_autostart:
      return edit_autostart(command);
    case Action::idle:
      return watch_for_idleness(command.idle_minutes);
    case Action::run:
      break;
  }
  // A bad seed ends here.
  const nagiroo::RandomForMonitor random_for_monitor = nagiroo::random_for_monitor(fixed_seed());
#ifdef NAGIROO_WITH_WAYLAND
  const nagiroo::linux_entry::DisplayChoice choice = nagiroo::linux_entry::choose_display_system(
      command, [](const char* name) { return std::getenv(name); });
  if (!choice.error.empty()) {
    std::fprintf(stderr, "nagiroo: %s\n", choice.error.c_str());
    return 1;
  }
#endif
  try {
    const nagiroo::SpriteSheets sheets = nagiroo::load_embedded_sprite_sheets();
#ifdef NAGIROO_WITH_WAYLAND
    if (choice.system == nagiroo::linux_entry::DisplaySystem::wayland) {
      return nagiroo::wayland::run(command.start, sheets, random_for_monitor,
                                   pipeline_from_environment());
    }
#endif
    return nagiroo::x11::run(command, sheets, random_for_monitor, pipeline_from_environment());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "nagiroo: %s\n", nagiroo::failure_text(error).c_str());
    return 1;
  }
}
