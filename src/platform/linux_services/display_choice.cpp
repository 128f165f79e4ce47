/*
 * Picks X11 or Wayland by the first rule that fits: NAGIROO_BACKEND, then what the command line
 * needs, then the session's variables. The environment is read only through the lookup passed in,
 * and an empty variable counts as unset. A bad NAGIROO_BACKEND is an error even for a start that
 * needs X11.
 */
#include "platform/linux_services/display_choice.h"

#include <string_view>

#include "program/translation.h"

namespace nagiroo::linux_entry {
namespace {

bool is_set(const char* value) {
  return value != nullptr && value[0] != '\0';
}

}  // namespace

DisplayChoice choose_display_system(const CommandLine& command,
                                    const EnvironmentLookup& environment) {
  // These are X windows, or an X11 dialog, whatever the session.
  const bool needs_x11 =
      command.place == Place::window_id || command.place == Place::own_window ||
      (command.place == Place::as_switch && command.start.mode == StartMode::settings);
  const char* forced = environment("NAGIROO_BACKEND");
  if (is_set(forced)) {
    const std::string_view name = forced;
    if (name == "x11") return {DisplaySystem::x11, {}};
    // "--window" stays on X11 here without a message, while "--root" does go to Wayland, since
    // needs_x11 leaves it out.
    if (name == "wayland") return {needs_x11 ? DisplaySystem::x11 : DisplaySystem::wayland, {}};
    return {DisplaySystem::x11, fill_in(tr("NAGIROO_BACKEND must be x11 or wayland, not '{value}'"),
                                        {{"value", name}})};
  }
  if (needs_x11 || command.place == Place::root) return {DisplaySystem::x11, {}};
  if (!is_set(environment("WAYLAND_DISPLAY"))) return {DisplaySystem::x11, {}};
  if (is_set(environment("XSCREENSAVER_WINDOW"))) return {DisplaySystem::x11, {}};
  return {DisplaySystem::wayland, {}};
}

}  // namespace nagiroo::linux_entry
