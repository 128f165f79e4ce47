// Which display system a start of nagiroo runs on.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/linux_services/command_line.h"
#include "platform/linux_services/display_choice.h"

namespace nagiroo::linux_entry {
namespace {

// Checks how choose_display_system picks X11 or Wayland for a start. Each case gives arguments,
// which first go through parse_command_line, and a map that answers the lookups of environment
// variables in place of the real environment. The result is compared by system and by whether an
// error text is present. The cases go from plain sessions, through starts tied to X11, to
// NAGIROO_BACKEND, which overrides the session for some starts and not for others.
struct ChoiceCase {
  const char* name;
  std::vector<std::string> arguments;
  std::map<std::string, std::string> environment;
  DisplaySystem expected;
  // The system is compared in these cases too: the unknown backend "mir" must give both x11 and an
  // error.
  bool error = false;
};

class DisplayChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(DisplayChoiceTest, FollowsTheEnvironmentAndTheSwitches) {
  const ChoiceCase& c = GetParam();
  const DisplayChoice choice =
      choose_display_system(parse_command_line(c.arguments), [&](const char* name) {
        // Answers as getenv does: nullptr for a variable that is not set, and an empty string for
        // one set to nothing, as in empty_wayland_display. The pointer refers to text in the
        // case's own map, which outlives the call.
        const auto found = c.environment.find(name);
        return found != c.environment.end() ? found->second.c_str() : nullptr;
      });
  EXPECT_EQ(choice.system, c.expected);
  // Checks both ways, so an unexpected error fails a case as much as a missing one.
  EXPECT_EQ(!choice.error.empty(), c.error) << choice.error;
}

// Both displays are on offer, so a case with this environment shows which one the arguments lead
// to: /s goes to Wayland, -root to X11.
const std::map<std::string, std::string> kWaylandSession{{"WAYLAND_DISPLAY", "wayland-1"},
                                                         {"DISPLAY", ":0"}};

// Without NAGIROO_BACKEND, a WAYLAND_DISPLAY with some text sends /s, /p and /a to Wayland, unless
// XSCREENSAVER_WINDOW is set. Forcing wayland moves -root there as well, but not -window-id or /c,
// which stay on X11.
INSTANTIATE_TEST_SUITE_P(
    Starts, DisplayChoiceTest,
    ::testing::Values(
        ChoiceCase{"x11_session", {"/s"}, {{"DISPLAY", ":0"}}, DisplaySystem::x11},
        ChoiceCase{"wayland_session", {"/s"}, kWaylandSession, DisplaySystem::wayland},
        ChoiceCase{"wayland_without_x",
                   {"/s"},
                   {{"WAYLAND_DISPLAY", "wayland-0"}},
                   DisplaySystem::wayland},
        ChoiceCase{"empty_wayland_display", {"/s"}, {{"WAYLAND_DISPLAY", ""}}, DisplaySystem::x11},
        ChoiceCase{"preview_on_wayland", {"/p", "123"}, kWaylandSession, DisplaySystem::wayland},
        ChoiceCase{"password_on_wayland", {"/a"}, kWaylandSession, DisplaySystem::wayland},
        // The dialog is an FLTK window, under XWayland there.
        ChoiceCase{"dialog_on_wayland", {"/c"}, kWaylandSession, DisplaySystem::x11},
        ChoiceCase{"no_switch_on_wayland", {}, kWaylandSession, DisplaySystem::x11},
        ChoiceCase{"xscreensaver_window",
                   {"/s"},
                   {{"WAYLAND_DISPLAY", "wayland-1"}, {"XSCREENSAVER_WINDOW", "0x400001"}},
                   DisplaySystem::x11},
        ChoiceCase{"root_switch", {"-root"}, kWaylandSession, DisplaySystem::x11},
        ChoiceCase{"double_dash_root", {"--root"}, kWaylandSession, DisplaySystem::x11},
        ChoiceCase{"window_id", {"-window-id", "0x200001"}, kWaylandSession, DisplaySystem::x11},
        ChoiceCase{
            "window_id_joined", {"--window-id=0x200001"}, kWaylandSession, DisplaySystem::x11},
        ChoiceCase{"window", {"-window"}, kWaylandSession, DisplaySystem::x11},
        ChoiceCase{"forced_x11",
                   {"/s"},
                   {{"WAYLAND_DISPLAY", "wayland-1"}, {"NAGIROO_BACKEND", "x11"}},
                   DisplaySystem::x11},
        ChoiceCase{"forced_wayland",
                   {"/s"},
                   {{"DISPLAY", ":0"}, {"NAGIROO_BACKEND", "wayland"}},
                   DisplaySystem::wayland},
        ChoiceCase{"forced_wayland_takes_root_as_the_saver",
                   {"-root"},
                   {{"DISPLAY", ":0"}, {"NAGIROO_BACKEND", "wayland"}},
                   DisplaySystem::wayland},
        ChoiceCase{"forced_wayland_keeps_x_windows_on_x11",
                   {"-window-id", "0x200001"},
                   {{"WAYLAND_DISPLAY", "wayland-1"}, {"NAGIROO_BACKEND", "wayland"}},
                   DisplaySystem::x11},
        ChoiceCase{"forced_wayland_keeps_the_dialog_on_x11",
                   {"/c"},
                   {{"WAYLAND_DISPLAY", "wayland-1"}, {"NAGIROO_BACKEND", "wayland"}},
                   DisplaySystem::x11},
        ChoiceCase{"unknown_backend",
                   {"/s"},
                   {{"WAYLAND_DISPLAY", "wayland-1"}, {"NAGIROO_BACKEND", "mir"}},
                   DisplaySystem::x11,
                   true}),
    [](const ::testing::TestParamInfo<ChoiceCase>& param_info) {
      // GoogleTest accepts only letters, digits and underscores in these names and needs each to
      // be unique, so a new case's name must keep to that.
      return std::string(param_info.param.name);
    });

}  // namespace
}  // namespace nagiroo::linux_entry
