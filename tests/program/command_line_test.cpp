/*
 * Checks how the Windows argument text is split into a start mode and a window handle, and what a
 * start then does to the host. The first half feeds table rows straight to the parsers, with no
 * program running. The second half runs whole starts over a FakeHost and compares its call log, so
 * the order of the calls is tested as well as their presence.
 */
#include <gtest/gtest.h>

#include "program/program_fixture.h"
#include "startup/start_up.h"

namespace nagiroo::testing {
namespace {

struct CommandLineCase {
  const char* arguments;
  StartMode mode;
  std::int32_t handle;
};

class CommandLineSplit : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineSplit, GivesTheModeAndTheHandle) {
  const CommandLineCase& c = GetParam();
  EXPECT_EQ(start_mode(command_switch(c.arguments)), c.mode) << "'" << c.arguments << "'";
  EXPECT_EQ(host_window_handle(c.arguments), c.handle) << "'" << c.arguments << "'";
}

// Leading spaces are skipped before the switch but a tab is not, so "\t/s" gives none while "
// /s" starts the saver. The letter counts in either case, and what follows it does not affect the
// mode, as "/Sxyz" shows. Empty or blank text means settings, but a slash without a letter
// straight after it means none.
INSTANTIATE_TEST_SUITE_P(Switches, CommandLineSplit,
                         ::testing::Values(CommandLineCase{"/s", StartMode::saver, 0},
                                           CommandLineCase{"/S", StartMode::saver, 0},
                                           CommandLineCase{"   /s", StartMode::saver, 0},
                                           CommandLineCase{"/Sxyz", StartMode::saver, 0},
                                           CommandLineCase{"-s", StartMode::none, 0},
                                           CommandLineCase{"s", StartMode::none, 0},
                                           CommandLineCase{"/x", StartMode::none, 0},
                                           CommandLineCase{"/", StartMode::none, 0},
                                           CommandLineCase{"/ s", StartMode::none, 0},
                                           CommandLineCase{"", StartMode::settings, 0},
                                           CommandLineCase{"    ", StartMode::settings, 0},
                                           CommandLineCase{"/c", StartMode::settings, 0},
                                           CommandLineCase{"/C", StartMode::settings, 0},
                                           CommandLineCase{"/c:1234", StartMode::settings, 1234},
                                           CommandLineCase{"/c 1234", StartMode::settings, 1234},
                                           CommandLineCase{"/a", StartMode::password, 0},
                                           CommandLineCase{"/A 77", StartMode::password, 77},
                                           CommandLineCase{"\t/s", StartMode::none, 0}));

// The rows fit a handle read from the fourth character of the untrimmed text on. So "/p1234" loses
// its 1 and gives 234, one leading space still gives 1234, and two leave "p 1234", which reads as
// 0. Reading skips blanks and tabs and stops at the first character that cannot continue the
// number. Halves go to the even neighbour: 12.5 gives 12 and 13.5 gives 14.
INSTANTIATE_TEST_SUITE_P(
    Handles, CommandLineSplit,
    ::testing::Values(CommandLineCase{"/p 1234", StartMode::preview, 1234},
                      CommandLineCase{"/P 1234", StartMode::preview, 1234},
                      CommandLineCase{"/p:1234", StartMode::preview, 1234},
                      CommandLineCase{"/p  1234", StartMode::preview, 1234},
                      CommandLineCase{"/p1234", StartMode::preview, 234},
                      CommandLineCase{"/p", StartMode::preview, 0},
                      CommandLineCase{" /p 1234", StartMode::preview, 1234},
                      CommandLineCase{"  /p 1234", StartMode::preview, 0},
                      CommandLineCase{"/p 12ab34", StartMode::preview, 12},
                      CommandLineCase{"/p \t 56", StartMode::preview, 56},
                      CommandLineCase{"/p 2147483647", StartMode::preview, 2147483647},
                      CommandLineCase{"/p -2147483648", StartMode::preview, INT32_MIN},
                      // Beyond 32 bits: no window has such a handle.
                      CommandLineCase{"/p 2147483648", StartMode::preview, 0},
                      CommandLineCase{"/p 99999999999999999999999999", StartMode::preview, 0},
                      CommandLineCase{"/p 12.5", StartMode::preview, 12},
                      CommandLineCase{"/p 13.5", StartMode::preview, 14},
                      CommandLineCase{"/p x", StartMode::preview, 0}));

using StartUp = ProgramTest;

// The second title is looked up even when the first has matched, so both titles must give the same
// three entries.
TEST_F(StartUp, AnotherCopysWindowEndsTheStartBeforeTheSettingsAreRead) {
  for (const char* title : {"SAVER Screen", "Nagiroo"}) {
    FakeHost other;
    other.top_level_titles.insert(title);
    other.arguments = "/s";
    StartedRun run{other, sheets, random};
    EXPECT_EQ(other.log, (CallLog{"top_level_window_exists SAVER Screen",
                                  "top_level_window_exists Nagiroo", "end_program"}))
        << title;
    EXPECT_FALSE(run.program.record.saver_on);
  }
}

TEST_F(StartUp, ReadsTheSettingsInEveryModeRightAfterTheGuard) {
  // The unknown switch /q is in the list because the settings are read before the mode decides
  // anything.
  for (const char* arguments : {"/s", "/p 5", "/c", "/a", "/q"}) {
    FakeHost fresh;
    fresh.arguments = arguments;
    fresh.windows[5] = {0, 0, 150, 110};
    StartedRun run{fresh, sheets, random};
    // Stops here when the log is short, because begin() + 5 below would run past its end.
    ASSERT_GE(fresh.log.size(), 5u);
    EXPECT_EQ(
        CallLog(fresh.log.begin(), fresh.log.begin() + 5),
        (CallLog{"top_level_window_exists SAVER Screen", "top_level_window_exists Nagiroo",
                 "get_setting mouse mode", "get_setting tiko speed", "get_setting kage mode"}))
        << arguments;
  }
}

TEST_F(StartUp, AnUnknownSwitchOpensNothing) {
  start("/x 12");
  // The third settings read is the last entry, so nothing reached the host after it, although 12
  // is a readable handle.
  EXPECT_EQ(host.log.back(), "get_setting kage mode");
  EXPECT_FALSE(program.record.saver_on);
}

TEST_F(StartUp, PasswordChangeRunsOnlyWithAHandle) {
  start("/a 4660");
  EXPECT_EQ(host.log.back(), "change_password SCRSAVE 4660");
  EXPECT_FALSE(program.record.saver_on);

  FakeHost no_handle;
  no_handle.arguments = "/a";
  StartedRun run{no_handle, sheets, random};
  EXPECT_EQ(no_handle.count("change_password SCRSAVE 0"), 0);
  EXPECT_EQ(no_handle.log.back(), "get_setting kage mode");
}

TEST_F(StartUp, SettingsModeYieldsOnceThenOpensTheDialog) {
  start("/c");
  // since_last keeps the call it looks for at index 0, so index 1 is whatever came straight after
  // the yield.
  const CallLog tail = host.since_last("serve_pending_events");
  ASSERT_GE(tail.size(), 2u);
  EXPECT_EQ(tail[1], "create_settings_dialog");
  EXPECT_FALSE(program.record.saver_on);
}

}  // namespace
}  // namespace nagiroo::testing
