#include "platform/x11/front_end.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "platform/posix/termination_signals.h"
#include "platform/x11/own_window.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_host.h"
#include "program/failure_text.h"
#include "program/translation.h"
#include "startup/run_program.h"

namespace nagiroo::x11 {
namespace {

void report(const std::string& message) {
  std::fprintf(stderr, "nagiroo: %s\n", message.c_str());
}

// The size of a window of its own before the user resizes it.
constexpr int kOwnWindowWidth = 640;
constexpr int kOwnWindowHeight = 480;

// One run of the program until it ends. Sets `restart` when its window changed size.
int run_once(Connection& connection, const linux_entry::CommandLine& command,
             const AnimationWindow& animation, const SpriteSheets& sheets,
             const RandomForMonitor& random_for_monitor, Pipeline pipeline, bool& restart) {
  X11Host host(connection, command.start.mode, command.host_window_text, animation);
  try {
    const int code = run_program(
        {command.start, host.parts(), host.events(), sheets, random_for_monitor, pipeline});
    restart = host.restart_requested();
    return code;
  } catch (const std::exception& error) {
    report(failure_text(error));
    return 1;
  }
}

}  // namespace

int run(const linux_entry::CommandLine& command, const SpriteSheets& sheets,
        const RandomForMonitor& random_for_monitor, Pipeline pipeline) {
  using linux_entry::Place;
  Connection connection;
  if (!connection) {
    const char* name = std::getenv("DISPLAY");
    report(fill_in(tr("cannot open the X display '{display}'"),
                   {{"display", name != nullptr ? name : ""}}));
    return 1;
  }
  try {
    std::optional<OwnWindow> own;
    AnimationWindow animation;
    if (command.place == Place::window_id) {
      if (!window_geometry(connection.display(), command.window)) {
        char id[32];
        std::snprintf(id, sizeof id, "0x%lx", command.window);
        report(fill_in(tr("there is no window {window} to animate in"), {{"window", id}}));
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
      const auto window = named != nullptr ? linux_entry::parse_window_id(named) : std::nullopt;
      if (window && !window_geometry(connection.display(), *window)) {
        report(fill_in(tr("XSCREENSAVER_WINDOW={window}: there is no such window to animate in"),
                       {{"window", named}}));
        return 1;
      }
      if (window) animation.window = *window;
    }
    for (;;) {
      bool restart = false;
      const int code =
          run_once(connection, command, animation, sheets, random_for_monitor, pipeline, restart);
      if (restart) continue;
      // A run that a signal ended ends the process by that signal, its windows gone first.
      own.reset();
      posix::end_by_termination_signal();
      return code;
    }
  } catch (const std::exception& error) {
    report(failure_text(error));
    return 1;
  }
}

}  // namespace nagiroo::x11
