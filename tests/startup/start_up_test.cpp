/*
 * Checks how a start goes, from the text of a command line to the calls it leaves in the fake
 * host's log. The first tests feed strings to read_windows_switches and compare the StartRequest.
 * The others start a program on a FakeHost and read its log, where the order of entries matters:
 * the guard against a second copy comes first, then the settings, then whatever the mode opens.
 * The last ones give the program a Host with only five parts and check that it calls none of the
 * others.
 */
#include <gtest/gtest.h>

#include "program/program_fixture.h"
#include "saver/saver.h"
#include "startup/start_up.h"
#include "startup/windows_switches.h"

namespace nagiroo::testing {
namespace {

// A command line and what must be read from it. A handle of 0 covers both a line without a handle
// and one whose handle cannot be read, as "/p" and "/p x" show.
struct CommandLineCase {
  const char* arguments;
  StartMode mode;
  std::int32_t handle;
};

class CommandLineSplit : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineSplit, GivesTheModeAndTheHandle) {
  const CommandLineCase& c = GetParam();
  const StartRequest request = read_windows_switches(c.arguments);
  EXPECT_EQ(request.mode, c.mode) << "'" << c.arguments << "'";
  EXPECT_EQ(request.host_window.handle, c.handle) << "'" << c.arguments << "'";
  // The switches carry no settings for one run, so every line must leave them at their defaults.
  EXPECT_EQ(request.settings, OneRunSettings{}) << "'" << c.arguments << "'";
}

// Spaces before the slash are skipped but a tab is not: "   /s" is the saver, "\t/s" is nothing.
// The letter must follow the slash at once and counts in either case, and what comes after it does
// not change the mode, so "/Sxyz" is still the saver. A blank line asks for the settings.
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

// The saver and the dialog take the one-copy claim; every other mode only looks. Either way
// a copy that holds it ends the start before the settings are read.
struct GuardCase {
  const char* arguments;
  // The log entry that the guard of this mode must leave.
  const char* guard_call;
};

TEST_F(StartUp, AnotherCopyEndsTheStartBeforeTheSettingsAreRead) {
  for (const GuardCase& c :
       {GuardCase{"/s", "claim_single_instance"}, GuardCase{"/c", "claim_single_instance"},
        GuardCase{"", "claim_single_instance"}, GuardCase{"/p 5", "other_instance_running"},
        GuardCase{"/a 5", "other_instance_running"}, GuardCase{"/q", "other_instance_running"}}) {
    FakeHost other;
    other.other_copy_running = true;
    other.arguments = c.arguments;
    // Handle 5 names a window that exists, so a preview that ends here was ended by the guard and
    // not by a missing window.
    other.windows[5] = {0, 0, 150, 110};
    StartedRun run{other, sheets, random};
    // The whole log is compared, so a single setting read between the guard and the end would fail
    // the test.
    EXPECT_EQ(other.log, (CallLog{c.guard_call, "end_program"})) << c.arguments;
    EXPECT_FALSE(run.program.saver_on);
    EXPECT_FALSE(other.claimed);
  }
}

TEST_F(StartUp, ReadsTheSettingsInEveryModeRightAfterTheGuard) {
  for (const GuardCase& c :
       {GuardCase{"/s", "claim_single_instance"}, GuardCase{"/p 5", "other_instance_running"},
        GuardCase{"/c", "claim_single_instance"}, GuardCase{"/a", "other_instance_running"},
        GuardCase{"/q", "other_instance_running"}}) {
    FakeHost fresh;
    fresh.arguments = c.arguments;
    fresh.windows[5] = {0, 0, 150, 110};
    StartedRun run{fresh, sheets, random};
    // Fatal on purpose: the next check takes the first four entries and must not reach past the
    // end of a shorter log.
    ASSERT_GE(fresh.log.size(), 4u);
    EXPECT_EQ(CallLog(fresh.log.begin(), fresh.log.begin() + 4),
              (CallLog{c.guard_call, "get_setting mouse mode", "get_setting tiko speed",
                       "get_setting kage mode"}))
        << c.arguments;
    // Only the saver and the dialog hold the claim: a preview never stops them.
    EXPECT_EQ(fresh.claimed, std::string(c.guard_call) == "claim_single_instance") << c.arguments;
  }
}

// The settings a start gives for its run lie over the loaded ones, the bear scale too, and are
// never written back; the stored value of each setting not given stays in force.
TEST_F(StartUp, TheRunsOwnSettingsLieOverTheStoredOnesWithoutBeingStored) {
  struct Case {
    // The fields stand in another order than in `expected`: background mode, speed, bear scale. So
    // {1, 7, 8} over the stored {1, 35, 0, 3} gives {1, 7, 1, 8}, the mouse mode staying as
    // stored.
    OneRunSettings given;
    Options expected;  // mouse mode, speed, background mode, bear scale
  };
  // The case with a bear scale of 0 shows that a given zero counts as a value: it replaces the
  // stored 3, where nullopt would have left it.
  for (const Case& c :
       {Case{{}, {1, 35, 0, 3}}, Case{{2, std::nullopt, std::nullopt}, {1, 35, 2, 3}},
        Case{{std::nullopt, 200, std::nullopt}, {1, 200, 0, 3}},
        Case{{std::nullopt, std::nullopt, 0}, {1, 35, 0, 0}}, Case{{1, 7, 8}, {1, 7, 1, 8}}}) {
    FakeHost fresh;
    const SettingValue stored[] = {{kMouseModeSetting.key, "1"},
                                   {kSpeedSetting.key, "35"},
                                   {kBackgroundModeSetting.key, "0"},
                                   {kBearScaleSetting.key, "3"}};
    fresh.store.memory.save_settings(stored);
    // Counted after the store has been filled, so that only writes made by the run itself show up.
    const int writes_before = fresh.store.memory.writes;
    Program run{fresh.parts(), sheets, random};
    SettingsDialog run_dialog{run};
    StartRequest request = request_for(StartMode::saver);
    // Set by hand, as no Windows switch can give these settings.
    request.settings = c.given;
    start_up(run, run_dialog, request);
    EXPECT_EQ(run.options, c.expected);
    EXPECT_EQ(fresh.store.memory.writes, writes_before) << "the run's settings were stored";
    shutdown(run);
  }
}

TEST_F(StartUp, AnUnknownSwitchOpensNothing) {
  start("/x 12");
  // The last setting read is also the last call of all, so nothing was opened after it.
  EXPECT_EQ(host.log.back(), "get_setting kage mode");
  EXPECT_FALSE(program.saver_on);
}

TEST_F(StartUp, PasswordChangeRunsOnlyWithAHandle) {
  start("/a 4660");
  EXPECT_EQ(host.log.back(), "change_password 4660");
  EXPECT_FALSE(program.saver_on);

  FakeHost no_handle;
  no_handle.arguments = "/a";
  StartedRun run{no_handle, sheets, random};
  // Without a number the handle is 0. The request must not be passed on with it, and the log has
  // to stop at the settings.
  EXPECT_EQ(no_handle.count("change_password 0"), 0);
  EXPECT_EQ(no_handle.log.back(), "get_setting kage mode");
}

TEST_F(StartUp, SettingsModeYieldsOnceThenOpensTheDialog) {
  start("/c");
  // Cuts the log at the last yield, so the entry after it must be the dialog: no other call may
  // come between the two.
  const CallLog tail = host.since_last("serve_pending_events");
  ASSERT_GE(tail.size(), 2u);
  EXPECT_EQ(tail[1], "create_settings_dialog");
  EXPECT_FALSE(program.saver_on);
}

// A system with only the parts every system has (a page, a renderer): each start does without
// what it lacks, and no start waits for something that cannot come.
class BareSystem : public ProgramTest {
 protected:
  // Only the screen, the saver window, the pointer, the settings and the end.
  Program bare_run(const std::string& arguments) {
    host.arguments = arguments;
    host.windows[5] = {0, 0, 150, 110};
    // Built in place in the caller's variable, with no copy or move. The parts not listed here are
    // the ones the system lacks.
    return Program{Host{host, host, host, host.store, host}, sheets, random};
  }
  bool called_any(std::initializer_list<const char*> calls) const {
    for (const char* call : calls) {
      for (const std::string& entry : host.log) {
        // Matches only at the start of an entry, so "change_password" also finds "change_password
        // 5" with its argument.
        if (entry.rfind(call, 0) == 0) return true;
      }
    }
    return false;
  }
};

TEST_F(BareSystem, TheSaverRunsTicksAndEndsOnAKeyWithNoPartItLacks) {
  Program run = bare_run("/s");
  SettingsDialog run_dialog{run};
  start_up(run, run_dialog, read_windows_switches(host.arguments));
  EXPECT_TRUE(run.saver_on);
  EXPECT_GE(host.count("create_saver_window"), 1);
  EXPECT_EQ(host.count("set_tick_interval 20"), 1);
  // The ticks are delivered by hand, since the fake only logs the interval. Each of the three must
  // bring at least one picture to the screen.
  for (int tick = 0; tick < 3; ++tick) saver_timer_ticked(run);
  EXPECT_GE(host.count("present"), 3);
  saver_key_pressed(run);
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(host.log.back(), "end_program");
  // Names calls that belong to parts this host was not given. One of them in the log would mean
  // that the program reached a part without checking that it is there.
  EXPECT_FALSE(
      called_any({"claim_single_instance", "other_instance_running", "confine_cursor",
                  "release_cursor", "caret_position", "resize_saver_window", "move_saver_window",
                  "show_saver_window", "hide_saver_window", "focus_saver_window",
                  "place_focus_holder", "set_saver_pointer", "verify_password", "window_bounds"}));
}

TEST_F(BareSystem, StartsThatNeedAMissingPartEndAtOnce) {
  for (const char* arguments : {"/p 5", "/c", "/a 5"}) {
    // The three runs share the fixture's host, so entries of the run before would spoil the checks
    // on this one.
    host.log.clear();
    Program run = bare_run(arguments);
    SettingsDialog run_dialog{run};
    start_up(run, run_dialog, read_windows_switches(arguments));
    EXPECT_FALSE(run.saver_on) << arguments;
    EXPECT_FALSE(called_any({"window_bounds", "create_saver_window", "create_settings_dialog",
                             "serve_pending_events", "change_password"}))
        << arguments;
    // Nothing is left to end a preview or a dialog that cannot open: the run ends itself.
    if (std::string(arguments) != "/a 5") {
      EXPECT_EQ(host.log.back(), "end_program") << arguments;
    }
    shutdown(run);
  }
}

}  // namespace
}  // namespace nagiroo::testing
