// nagiroo's command line on Linux: the Windows-style switches as they were, and the options of
// an XScreenSaver hack.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/linux_services/command_line.h"
#include "startup/windows_switches.h"

namespace nagiroo::linux_entry {
namespace {

// Checks how parse_command_line turns arguments into an action, a place, a start request, a window
// and the settings of one run, or into a usage error. Tables of cases feed two parameterised
// tests: one compares the parsed fields, the other looks for a part of the error text. The
// expected start request comes from read_windows_switches, which ties the Linux reading of the
// switches to the Windows one. Further tests cover the window after /p and /a, the idle minutes,
// parse_window_id and the usage text.
struct CommandCase {
  std::vector<std::string> arguments;
  Action action;
  Place place;
  std::string switches;  // the Windows switches that ask for the same start
  // Set by --window-id and 0 otherwise. The id after /p belongs to the start request instead, so
  // {"/p", "1234"} expects 0 here.
  WindowId window;
  // In the order mode, speed, scale: {0, 200, 8} stands for --mode 0 --speed 200 --scale 8.
  OneRunSettings settings;
};

// The brackets show where each argument ends: {"/p", "1234"} gives [/p][1234] and {"/p 1234"}
// gives [/p 1234], two cases that would look the same if joined by blanks. An empty argument still
// shows, as [].
std::string shown(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += "[" + argument + "]";
  return text;
}

class ValidCommandLines : public ::testing::TestWithParam<CommandCase> {};

TEST_P(ValidCommandLines, SayWhatRunsWhere) {
  const CommandCase& c = GetParam();
  const CommandLine command = parse_command_line(c.arguments);
  const std::string arguments = shown(c.arguments);
  EXPECT_EQ(command.action, c.action) << arguments << ": " << command.error;
  EXPECT_EQ(command.place, c.place) << arguments;
  // The Windows reader builds the expected request from the equivalent switches, and the settings
  // are then laid in from the case. For --root --mode 1 that is the request of "/s" with mode 1
  // added.
  StartRequest expected = read_windows_switches(c.switches);
  expected.settings = c.settings;
  EXPECT_EQ(command.start, expected) << arguments;
  EXPECT_EQ(command.window, c.window) << arguments;
}

// /p and /a also take the window in X11's form, as xwininfo and xdotool print it; the window as
// written is kept for the messages that name it.
TEST(SwitchWindow, TakesTheX11FormBesideTheDecimalOne) {
  // The handle is a signed 32-bit number: 0x7fffffff is the largest that fits, and 0x80000000, one
  // more, gives 0. The longer values would turn into -1 if only their low 32 bits were kept, so 0
  // shows that they are refused whole. as_written keeps the text even when the handle is 0.
  struct Case {
    std::vector<std::string> arguments;
    StartMode mode;
    std::int32_t handle;
    std::string as_written;
  };
  // The switch and its window may come as one argument or as two. Of two windows the first counts,
  // so {"/p", "1234", "0x10"} gives 1234. A bad digit spoils the whole number: "0x12g" gives 0,
  // not 0x12. Blanks before the window are left out of the kept text, as "  77" gives "77".
  for (const Case& c :
       {Case{{"/p", "0x1c00007"}, StartMode::preview, 0x1c00007, "0x1c00007"},
        Case{{"/p 0X7fffffff"}, StartMode::preview, 0x7fffffff, "0X7fffffff"},
        Case{{"/p", "0x80000000"}, StartMode::preview, 0, "0x80000000"},
        Case{{"/p", "0xffffffffffffffff"}, StartMode::preview, 0, "0xffffffffffffffff"},
        Case{{"/p", "0x1ffffffffffffffff"}, StartMode::preview, 0, "0x1ffffffffffffffff"},
        Case{{"/p", "0x12g"}, StartMode::preview, 0, "0x12g"},
        Case{{"/p", "0x"}, StartMode::preview, 0, "0x"},
        Case{{"/p", "1234", "0x10"}, StartMode::preview, 1234, "1234"},
        Case{{"/a", "0x10"}, StartMode::password, 16, "0x10"},
        Case{{"/p"}, StartMode::preview, 0, ""},
        Case{{"/p", "  77"}, StartMode::preview, 77, "77"}}) {
    const CommandLine command = parse_command_line(c.arguments);
    const std::string arguments = shown(c.arguments);
    EXPECT_EQ(command.start.mode, c.mode) << arguments;
    // The window of a switch arrives in the start request, unlike that of --window-id, which
    // arrives in command.window.
    EXPECT_EQ(command.start.host_window.handle, c.handle) << arguments;
    EXPECT_EQ(command.host_window_text, c.as_written) << arguments;
  }
}

// Each case leaves the place to the switch. The arguments without -root, joined by blanks, form
// the text for the Windows reader: {"-root", "/p", "77"} becomes "/p 77". Leading blanks and
// capitals go through as they are, and an unknown /x or a bare s is still a run, not a usage
// error.
INSTANTIATE_TEST_SUITE_P(
    WindowsSwitchesAsTheyWere, ValidCommandLines,
    ::testing::Values(CommandCase{{}, Action::run, Place::as_switch, "", 0, {}},
                      CommandCase{{"/s"}, Action::run, Place::as_switch, "/s", 0, {}},
                      CommandCase{{"/p", "1234"}, Action::run, Place::as_switch, "/p 1234", 0, {}},
                      CommandCase{{"/p 1234"}, Action::run, Place::as_switch, "/p 1234", 0, {}},
                      CommandCase{{"  /S"}, Action::run, Place::as_switch, "  /S", 0, {}},
                      CommandCase{{"/c:99"}, Action::run, Place::as_switch, "/c:99", 0, {}},
                      CommandCase{{"/a"}, Action::run, Place::as_switch, "/a", 0, {}},
                      CommandCase{{"/x"}, Action::run, Place::as_switch, "/x", 0, {}},
                      CommandCase{{"s"}, Action::run, Place::as_switch, "s", 0, {}},
                      // XScreenSaver's -root may stand anywhere beside a switch.
                      CommandCase{{"/s", "--root"}, Action::run, Place::as_switch, "/s", 0, {}},
                      CommandCase{
                          {"-root", "/p", "77"}, Action::run, Place::as_switch, "/p 77", 0, {}},
                      // A negative number is /p's id (which names no window), not an option.
                      CommandCase{{"/p", "-5"}, Action::run, Place::as_switch, "/p -5", 0, {}}));

// The options that run the saver expect the same request as /s; only place, window and settings
// differ. One dash reads like two. --window-id beats --root in either order, while settings alone
// lead to own_window. Ids may be hexadecimal or decimal: 4197728 is 0x400d60. Help and version win
// over an unknown option after them, and --version also over a --root before it; these expect the
// request of an empty switch text.
INSTANTIATE_TEST_SUITE_P(
    HackOptions, ValidCommandLines,
    ::testing::Values(
        CommandCase{{"--root"}, Action::run, Place::root, "/s", 0, {}},
        CommandCase{{"-root"}, Action::run, Place::root, "/s", 0, {}},
        // XScreenSaver's settings program adds --window-id to the command of the list.
        CommandCase{{"--root", "--mode", "1", "--window-id", "0x400d60"},
                    Action::run,
                    Place::window_id,
                    "/s",
                    0x400d60,
                    {1, std::nullopt, std::nullopt}},
        CommandCase{{"-window-id", "4197728"}, Action::run, Place::window_id, "/s", 4197728, {}},
        CommandCase{{"--window-id", "0XAbC"}, Action::run, Place::window_id, "/s", 0xabc, {}},
        CommandCase{{"--window"}, Action::run, Place::own_window, "/s", 0, {}},
        CommandCase{{"--window-id", "0x400d60", "-root"},
                    Action::run,
                    Place::window_id,
                    "/s",
                    0x400d60,
                    {}},
        // Settings alone: a window of its own, as any hack started by hand.
        CommandCase{{"--speed", "200", "-scale", "8", "-mode", "0"},
                    Action::run,
                    Place::own_window,
                    "/s",
                    0,
                    {0, 200, 8}},
        CommandCase{{"--root", "--speed", "1", "--scale", "0", "--mode", "2"},
                    Action::run,
                    Place::root,
                    "/s",
                    0,
                    {2, 1, 0}},
        CommandCase{{"--help"}, Action::help, Place::as_switch, "", 0, {}},
        CommandCase{{"-h", "--bogus"}, Action::help, Place::as_switch, "", 0, {}},
        CommandCase{{"--version"}, Action::version, Place::as_switch, "", 0, {}},
        CommandCase{{"-version", "--bogus"}, Action::version, Place::as_switch, "", 0, {}},
        CommandCase{{"--root", "--version"}, Action::version, Place::as_switch, "", 0, {}},
        CommandCase{
            {"--add-to-xscreensaver"}, Action::add_to_xscreensaver, Place::as_switch, "", 0, {}},
        CommandCase{{"-remove-from-xscreensaver"},
                    Action::remove_from_xscreensaver,
                    Place::as_switch,
                    "",
                    0,
                    {}}));

// Only a part of the error is matched, so a case pins the option and value it must name and leaves
// the other wording free.
struct BadCase {
  std::vector<std::string> arguments;
  std::string says;  // part of the one-line error
};

class BadCommandLines : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadCommandLines, AreUsageErrorsThatSayWhy) {
  const CommandLine command = parse_command_line(GetParam().arguments);
  EXPECT_EQ(command.action, Action::usage_error) << shown(GetParam().arguments);
  EXPECT_NE(command.error.find(GetParam().says), std::string::npos) << command.error;
  EXPECT_EQ(command.error.find('\n'), std::string::npos) << command.error;
}

// Ranges are tried just outside their ends: mode 3 and -1, speed 0 and 201, scale 9. A number must
// be digits from end to end, which rules out 20ms, +2 and a leading blank, and one too long for 64
// bits must be refused rather than wrap into range. 0x100000000 is one past the largest 32-bit
// window id. A word after an option that needs a value is that value, even with a dash:
// --window-id -5 complains about '-5', not about an unknown option.
INSTANTIATE_TEST_SUITE_P(
    Options, BadCommandLines,
    ::testing::Values(
        BadCase{{"-s"}, "unknown option '-s'"},
        BadCase{{"--root", "--fps"}, "unknown option '--fps'"},
        BadCase{{"--window-id"}, "needs a window id"}, BadCase{{"--window-id", "0"}, "not '0'"},
        BadCase{{"--window-id", "0x"}, "not '0x'"}, BadCase{{"--window-id", "-5"}, "not '-5'"},
        BadCase{{"--window-id", "0x1g"}, "not '0x1g'"},
        BadCase{{"--window-id", "017x"}, "not '017x'"},
        BadCase{{"--window-id", "0x100000000"}, "not '0x100000000'"},
        BadCase{{"--window-id", " 12"}, "not ' 12'"},
        BadCase{{"--mode", "3"}, "--mode takes 0 to 2, not '3'"},
        BadCase{{"--mode", "-1"}, "not '-1'"}, BadCase{{"--mode"}, "--mode needs a number"},
        BadCase{{"--speed", "0"}, "--speed takes 1 to 200, not '0'"},
        BadCase{{"--speed", "201"}, "not '201'"}, BadCase{{"--speed", "20ms"}, "not '20ms'"},
        BadCase{{"--speed", "99999999999999999999"}, "not '99999999999999999999'"},
        BadCase{{"--scale", "9"}, "--scale takes 0 to 8, not '9'"},
        BadCase{{"--scale", "+2"}, "not '+2'"}, BadCase{{"--mode", "1", "/s"}, "unexpected '/s'"},
        BadCase{{"--add-to-xscreensaver", "--root"}, "takes no other options"},
        BadCase{{"--root", "--remove-from-xscreensaver"}, "takes no other options"}));

// One place, and each option once: the last one given does not quietly win.
INSTANTIATE_TEST_SUITE_P(
    ConflictsAndRepeats, BadCommandLines,
    ::testing::Values(
        BadCase{{"--window", "--root"}, "--root and --window cannot be given together"},
        BadCase{{"--root", "--window"}, "--root and --window cannot be given together"},
        BadCase{{"-window", "--window-id", "0x400d60"},
                "--window-id and --window cannot be given together"},
        BadCase{{"--mode", "1", "--mode", "2", "--root"}, "--mode is given more than once"},
        BadCase{{"-speed", "5", "--speed", "5"}, "--speed is given more than once"},
        BadCase{{"--scale", "2", "-scale", "3"}, "-scale is given more than once"},
        BadCase{{"--root", "-root"}, "-root is given more than once"},
        BadCase{{"--window", "--window"}, "--window is given more than once"},
        BadCase{{"--window-id", "0x1", "--window-id", "0x2"},
                "--window-id is given more than once"}));

// The switches take no options; one after a switch, good or bad, is refused, not ignored.
INSTANTIATE_TEST_SUITE_P(
    OptionsAfterASwitch, BadCommandLines,
    ::testing::Values(
        BadCase{{"/s", "--mode", "9"}, "unexpected option '--mode' after the switch '/s'"},
        BadCase{{"/s", "--mode", "2"}, "unexpected option '--mode' after the switch '/s'"},
        BadCase{{"/s --mode 9"}, "unexpected option '--mode' after the switch '/s'"},
        BadCase{{"/s", "--root", "-speed", "20"}, "unexpected option '-speed' after the switch"},
        BadCase{{"/p", "1234", "--scale", "2"},
                "unexpected option '--scale' after the switch '/p'"},
        BadCase{{"/p", "--window-id", "1234"}, "unexpected option '--window-id'"},
        BadCase{{"/c:99", "-x"}, "unexpected option '-x' after the switch '/c:99'"},
        BadCase{{"/s", "--"}, "unexpected option '--'"},
        BadCase{{"/a\t--help"}, "unexpected option '--help' after the switch '/a'"},
        BadCase{{"/x", "--window"}, "unexpected option '--window' after the switch '/x'"}));

// --idle and --install-autostart take minutes, with a fraction; the entry's minutes stay as
// written, for its Exec line.
TEST(IdleOptions, TakeMinutesWithAFraction) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    double minutes;
    std::string as_written;
  };
  // Digits may be missing on one side of the point, as in ".5" and "2.". The number and the text
  // are kept apart: "007.250" counts as 7.25 but stays as typed. --install-autostart without a
  // number takes 5 minutes and the text "5", while -remove-autostart leaves 0 and an empty text.
  // 0.05 is three seconds.
  for (const Case& c : {Case{{"--idle", "5"}, Action::idle, 5, "5"},
                        Case{{"-idle", "0.05"}, Action::idle, 0.05, "0.05"},
                        Case{{"--idle", ".5"}, Action::idle, 0.5, ".5"},
                        Case{{"--idle", "2."}, Action::idle, 2, "2."},
                        Case{{"--idle", "1440"}, Action::idle, 1440, "1440"},
                        Case{{"--idle", "007.250"}, Action::idle, 7.25, "007.250"},
                        Case{{"--install-autostart"}, Action::install_autostart, 5, "5"},
                        Case{{"--install-autostart", "2.5"}, Action::install_autostart, 2.5, "2.5"},
                        Case{{"-remove-autostart"}, Action::remove_autostart, 0, ""}}) {
    const CommandLine command = parse_command_line(c.arguments);
    const std::string arguments = shown(c.arguments);
    EXPECT_EQ(command.action, c.action) << arguments << ": " << command.error;
    // Compares with a small tolerance for rounding, as a fraction such as 0.05 has no exact binary
    // form.
    EXPECT_DOUBLE_EQ(command.idle_minutes, c.minutes) << arguments;
    EXPECT_EQ(command.idle_minutes_text, c.as_written) << arguments;
  }
}

// Minutes the watch could not keep (none, negative, past a day, not a number in the C
// locale's writing) are refused with the value named.
INSTANTIATE_TEST_SUITE_P(
    IdleMinutes, BadCommandLines,
    ::testing::Values(
        BadCase{{"--idle"}, "--idle needs a number of minutes"},
        BadCase{{"--idle", "0"}, "--idle takes minutes, more than 0 and at most 1440"},
        BadCase{{"--idle", "0.0"}, "not '0.0'"}, BadCase{{"--idle", "-1"}, "not '-1'"},
        BadCase{{"--idle", "+1"}, "not '+1'"}, BadCase{{"--idle", "1440.01"}, "not '1440.01'"},
        BadCase{{"--idle", "1e2"}, "not '1e2'"}, BadCase{{"--idle", "inf"}, "not 'inf'"},
        BadCase{{"--idle", "nan"}, "not 'nan'"}, BadCase{{"--idle", "0,5"}, "not '0,5'"},
        BadCase{{"--idle", "."}, "not '.'"}, BadCase{{"--idle", "1.2.3"}, "not '1.2.3'"},
        BadCase{{"--idle", " 5"}, "not ' 5'"}, BadCase{{"--idle", ""}, "not ''"},
        BadCase{{"--idle", "99999999999999999999999999999999999"}, "not '9999"},
        BadCase{{"--install-autostart", "x"}, "--install-autostart takes minutes"},
        BadCase{{"--install-autostart", "0"}, "not '0'"},
        BadCase{{"--idle", "5", "--root"}, "--idle takes no other options"},
        BadCase{{"--root", "--idle", "5"}, "--idle takes no other options"},
        BadCase{{"--idle", "5", "--mode", "1"}, "--idle takes no other options"},
        BadCase{{"--install-autostart", "--root"}, "--install-autostart takes no other options"},
        BadCase{{"--install-autostart", "5", "6"}, "--install-autostart takes no other options"},
        BadCase{{"--remove-autostart", "5"}, "--remove-autostart takes no other options"},
        BadCase{{"--idle", "5", "--idle", "6"}, "--idle takes no other options"}));

// An id is an unsigned 32-bit number: 4294967295, the same as 0xFFFFFFFF, is the last one taken
// and 4294967296 is refused. Text that is no id gives nullopt, so a caller can tell it from a
// number.
TEST(WindowIds, ReadAsXScreenSaverWritesThem) {
  EXPECT_EQ(parse_window_id("0x400d60"), WindowId{0x400d60});
  EXPECT_EQ(parse_window_id("0xFFFFFFFF"), WindowId{0xFFFFFFFF});
  EXPECT_EQ(parse_window_id("010"), WindowId{10}) << "decimal, not octal";
  EXPECT_EQ(parse_window_id("4294967295"), WindowId{4294967295});
  EXPECT_EQ(parse_window_id("4294967296"), std::nullopt);
  EXPECT_EQ(parse_window_id(""), std::nullopt);
}

TEST(Usage, NamesEveryOptionAndEndsInANewline) {
  const std::string usage = usage_text();
  // The list is kept by hand: a new option or switch is checked against the usage text only once
  // it is added here.
  for (const char* option :
       {"--root", "--window-id", "--window", "--mode", "--speed", "--scale",
        "--add-to-xscreensaver", "--remove-from-xscreensaver", "--help", "--version", "--idle",
        "--install-autostart", "--remove-autostart", "/s", "/p", "/c", "/a"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  EXPECT_TRUE(usage.ends_with('\n'));
}

// Every line of the synopsis names the program at the same column, under the first.
TEST(Usage, SynopsisLinesUpUnderTheProgramsName) {
  std::istringstream lines(usage_text());
  std::string line;
  std::getline(lines, line);
  // The first line sets the column that the lines after it are measured against.
  const std::size_t column = line.find("nagiroo");
  // Stops the test here, because with column at npos a later line that also lacks the name would
  // compare equal and pass.
  ASSERT_NE(column, std::string::npos) << line;
  int synopsis_lines = 1;
  // The synopsis ends at the first line that does not begin with a blank, an empty line included,
  // so the text below it is not measured.
  while (std::getline(lines, line) && line.starts_with(' ')) {
    EXPECT_EQ(line.find("nagiroo"), column) << line;
    ++synopsis_lines;
  }
  // The first line and four indented ones. The count catches a loop that ended early and compared
  // too little; it has to change along with the number of synopsis lines.
  EXPECT_EQ(synopsis_lines, 5);
}

}  // namespace
}  // namespace nagiroo::linux_entry
