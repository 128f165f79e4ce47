/*
 * Drives the settings dialog from its opening to OK, CANCEL or a close request, against a fake
 * host. A test stores the three settings, starts the program with "/c", acts through the user_
 * helpers and then looks at four places: the dialog's state, what the fake view was told to show,
 * the order of calls in the host's log, and the stored values. The choices live in the dialog's
 * state until OK; only then do they reach the store and program.options. Tests that need several
 * runs build a fresh host for each one.
 */
#include <gtest/gtest.h>

#include "program/program_fixture.h"
#include "settings_dialog/settings_dialog.h"

namespace nagiroo::testing {
namespace {

using C = DialogControl;

// Opens the dialog on chosen settings. The settings have to be in the store before start, because
// the dialog is filled from them while it opens.
class Dialog : public ProgramTest {
 protected:
  void open(const std::string& mouse_mode, const std::string& speed,
            const std::string& background_mode) {
    store_settings(mouse_mode, speed, background_mode);
    // Filling the store must not count as the dialog's own writing, so later counts of 0 or 3
    // cover only what the dialog did.
    host.store.memory.writes = 0;
    start("/c");
  }
  const SettingsDialogState& state() const { return dialog.state; }
  // What the view shows agrees with the shared state.
  void expect_view_in_step() {
    FakeDialogView& v = host.dialog_view;
    EXPECT_EQ(v.shown[C::ignore_mouse_check], state().ignore_mouse);
    EXPECT_EQ(v.shown[C::keep_desktop_check], state().keep_desktop);
    EXPECT_EQ(v.shown[C::speed_bar], state().speed);
  }
  // Gives nullopt for a key without a value, which differs from a stored "0".
  std::optional<std::string> stored(std::string_view key) const {
    return host.store.memory.value(key);
  }
};

TEST_F(Dialog, OpensCentredFilledAndThenShown) {
  // The whole sequence is compared, so an extra or misplaced call fails too. Nothing is logged for
  // keep_desktop_check: it starts ticked, mode 2 leaves it so, and only a change is shown. The
  // window is shown last, after its controls are filled.
  open("1", "35", "2");
  const CallLog tail = host.since_last("create_settings_dialog");
  const CallLog expected{
      "create_settings_dialog",
      "view.move_to 70 149",  // (640 - 500) / 2, (480 - 183) / 2 with the half rounded up
      "view.show_check_state ignore_mouse_check 1",
      "view.show_scroll_value 35",
      "view.show_option_value wipe_out_option 1",
      "view.show_option_value desktop_option 0",
      "view.show_modeless",
  };
  EXPECT_EQ(tail, expected);
}

// One stored background mode and what the dialog makes of it: check2 is compared with
// keep_desktop, option1 with desktop_option and option2 with wipe_out_option.
struct BackgroundCase {
  const char* background_mode;
  std::int16_t check2;
  bool option1;
  bool option2;
  bool enabled;
  const char* stored_by_ok;
};

class DialogByBackgroundMode : public Dialog,
                               public ::testing::WithParamInterface<BackgroundCase> {};

// OK without any change must write back the mode that was read, even one that matches neither
// option.
TEST_P(DialogByBackgroundMode, ShowsTheBackgroundChoiceAndOkStoresItAgain) {
  const BackgroundCase& c = GetParam();
  open("0", "20", c.background_mode);
  EXPECT_EQ(state().keep_desktop, c.check2);
  EXPECT_EQ(state().desktop_option, c.option1);
  EXPECT_EQ(state().wipe_out_option, c.option2);
  EXPECT_EQ(state().desktop_option_enabled, c.enabled);
  EXPECT_EQ(state().wipe_out_option_enabled, c.enabled);
  expect_view_in_step();
  user_presses_button(dialog, C::ok_button);
  EXPECT_EQ(stored(kBackgroundModeSetting.key), c.stored_by_ok);
  EXPECT_EQ(host.log.back(), "view.close");
}

// Mode 0 selects wipe_out_option but disables both options. Mode 5 leaves the check ticked with
// neither option selected, and OK stores "5" again.
INSTANTIATE_TEST_SUITE_P(Modes, DialogByBackgroundMode,
                         ::testing::Values(BackgroundCase{"0", 0, false, true, false, "0"},
                                           BackgroundCase{"1", 1, true, false, true, "1"},
                                           BackgroundCase{"2", 1, false, true, true, "2"},
                                           BackgroundCase{"5", 1, false, false, true, "5"}));

// Clearing the check while the dialog fills runs the same reaction as a click, so the two
// set_enabled calls follow it directly and come before the window is shown.
TEST_F(Dialog, ModeZeroClearsTheKeepDesktopCheckWhichDisablesTheOptions) {
  open("0", "20", "0");
  const CallLog tail = host.since_last("view.show_option_value desktop_option 0");
  const CallLog expected{
      "view.show_option_value desktop_option 0",    "view.show_option_value wipe_out_option 1",
      "view.show_check_state keep_desktop_check 0", "view.set_enabled desktop_option 0",
      "view.set_enabled wipe_out_option 0",         "view.show_modeless",
  };
  EXPECT_EQ(tail, expected);
}

// An unmatched mode lasts only until the user picks an option: choosing desktop_option replaces 5
// with 1.
TEST_F(Dialog, OtherModeStoresTheOptionChosen) {
  open("0", "20", "5");
  user_clicks_option(dialog, C::desktop_option);
  user_presses_button(dialog, C::ok_button);
  EXPECT_EQ(stored(kBackgroundModeSetting.key), "1");
}

// Mode 0 opens with the check clear and the options disabled, so the check has to be ticked before
// an option can be clicked.
TEST_F(Dialog, OkStoresWhatTheControlsShow) {
  open("0", "20", "0");
  user_clicks_check(dialog, C::ignore_mouse_check);  // ticked: 1
  user_clicks_check(dialog, C::keep_desktop_check);  // ticked again: the options come back
  EXPECT_TRUE(state().desktop_option_enabled);
  user_clicks_option(dialog, C::wipe_out_option);
  user_drags_thumb(dialog, 35);
  user_presses_button(dialog, C::ok_button);
  EXPECT_EQ(stored(kSpeedSetting.key), "35");
  EXPECT_EQ(stored(kMouseModeSetting.key), "1");
  EXPECT_EQ(stored(kBackgroundModeSetting.key), "2");
  // One write for each setting: speed, mouse mode and background mode.
  EXPECT_EQ(host.store.memory.writes, 3);
  EXPECT_EQ(program.options.speed, 35);
  EXPECT_TRUE(host.dialog_view.closed);
}

// The clicks and the scroll change the dialog's state only. The page to the right moves the bar
// from 80 to 130, yet program.options.speed is still 80 afterwards.
TEST_F(Dialog, CancelWritesNothingAndKeepsTheSettings) {
  open("1", "80", "1");
  user_clicks_check(dialog, C::ignore_mouse_check);
  user_clicks_check(dialog, C::keep_desktop_check);
  user_scrolls(dialog, ScrollMove::page_right);
  user_presses_button(dialog, C::cancel_button);
  EXPECT_EQ(host.store.memory.writes, 0);
  EXPECT_EQ(program.options.mouse_mode, 1);
  EXPECT_EQ(program.options.speed, 80);
  EXPECT_EQ(program.options.background_mode, 1);
  EXPECT_EQ(host.log.back(), "view.close");
  // The dialog is gone: later events change nothing.
  host.log.clear();
  mascot_timer_ticked(dialog);
  user_presses_button(dialog, C::ok_button);
  EXPECT_TRUE(host.log.empty());
}

// A save the store refuses: the user learns where and why, the dialog stays open with the
// choices made, the settings in memory stay as they were; another OK or a CANCEL follows.
TEST_F(Dialog, AFailedSaveTellsWhereAndWhyAndTheDialogStaysOpen) {
  for (const bool then_ok : {true, false}) {
    SCOPED_TRACE(then_ok ? "then OK" : "then CANCEL");
    // Each pass needs its own host and run, since the first one ends with a closed dialog and
    // perhaps new stored values.
    FakeHost fresh;
    fresh.arguments = "/c";
    // Only the speed is stored beforehand. The mouse mode has no value, so after CANCEL it must
    // still be absent, not "0".
    fresh.store.memory.values[std::string(kSpeedSetting.key)] = "80";
    StartedRun run{fresh, sheets, random};
    user_drags_thumb(run.dialog, 35);
    user_clicks_check(run.dialog, C::ignore_mouse_check);
    fresh.store.memory.fail_writes = true;
    user_presses_button(run.dialog, C::ok_button);
    EXPECT_FALSE(fresh.dialog_view.closed);
    ASSERT_EQ(fresh.dialog_view.save_failures.size(), 1u);
    const std::string& told = fresh.dialog_view.save_failures[0];
    EXPECT_NE(told.find("Mopeton/Option"), std::string::npos) << told;
    EXPECT_NE(told.find("could not be stored"), std::string::npos) << told;
    // The settings in memory may change only once the save has succeeded; otherwise CANCEL would
    // leave the program running on values that were never stored.
    EXPECT_EQ(run.program.options.speed, 80);
    EXPECT_EQ(run.program.options.mouse_mode, 0);
    EXPECT_EQ(run.dialog.state.speed, 35);
    EXPECT_EQ(run.dialog.state.ignore_mouse, 1);

    fresh.store.memory.fail_writes = false;
    // Nothing is entered again before this press: OK has to store the 35 and the tick that the
    // dialog kept through the failure.
    user_presses_button(run.dialog, then_ok ? C::ok_button : C::cancel_button);
    EXPECT_TRUE(fresh.dialog_view.closed);
    EXPECT_EQ(fresh.store.memory.value(kSpeedSetting.key), then_ok ? "35" : "80");
    EXPECT_EQ(fresh.store.memory.value(kMouseModeSetting.key),
              then_ok ? std::optional<std::string>("1") : std::nullopt);
    // Still the one failure from before, so the second press reported nothing new.
    EXPECT_EQ(fresh.dialog_view.save_failures.size(), 1u);
  }
}

// The window manager's close box, Alt+F4 and Escape all come as a close request: a CANCEL.
TEST_F(Dialog, ACloseRequestIsACancel) {
  open("1", "80", "1");
  user_clicks_check(dialog, C::ignore_mouse_check);
  user_scrolls(dialog, ScrollMove::page_right);
  user_closes_dialog(dialog);
  EXPECT_EQ(host.store.memory.writes, 0);
  EXPECT_EQ(program.options.mouse_mode, 1);
  EXPECT_EQ(program.options.speed, 80);
  EXPECT_TRUE(host.dialog_view.closed);
  host.log.clear();
  // A second request finds the dialog closed and must not log another view.close.
  user_closes_dialog(dialog);
  EXPECT_TRUE(host.log.empty());
}

// Clearing the check disables the options but leaves their selection alone, so ticking it again
// brings back the earlier choice. The three clicks go off, on, off, and OK then stores "0"
// although desktop_option is still selected.
TEST_F(Dialog, ClearingTheKeepDesktopCheckStoresZeroAndTickingItRestoresTheChoice) {
  open("0", "20", "1");
  user_clicks_check(dialog, C::keep_desktop_check);
  EXPECT_FALSE(state().desktop_option_enabled);
  EXPECT_FALSE(state().wipe_out_option_enabled);
  EXPECT_TRUE(state().desktop_option);             // the selection survives
  user_clicks_option(dialog, C::wipe_out_option);  // disabled: no effect
  EXPECT_TRUE(state().desktop_option);

  user_clicks_check(dialog, C::keep_desktop_check);
  EXPECT_TRUE(state().desktop_option_enabled);
  EXPECT_TRUE(state().wipe_out_option_enabled);
  EXPECT_TRUE(state().desktop_option);
  user_clicks_check(dialog, C::keep_desktop_check);
  user_presses_button(dialog, C::ok_button);
  EXPECT_EQ(stored(kBackgroundModeSetting.key), "0");
}

// Setting the value a check already has must not run its click reaction. Setting 1 on a ticked
// check therefore enables nothing, while the change to 0 disables desktop_option once.
TEST_F(Dialog, KeepDesktopCheckClickRunsOnlyWhenTheStateChanges) {
  open("0", "20", "1");
  host.log.clear();
  set_check_value(dialog, C::keep_desktop_check, 1);  // already ticked
  EXPECT_EQ(host.count("view.set_enabled desktop_option 1"), 0);
  set_check_value(dialog, C::keep_desktop_check, 0);
  EXPECT_EQ(host.count("view.set_enabled desktop_option 0"), 1);
}

// A stored speed, the value the bar shows for it, one move, and the value after that move, which
// is also what OK stores.
struct ScrollCase {
  const char* stored_speed;
  std::int16_t shown;
  ScrollMove move;
  std::int16_t after_move;
};

class DialogScrollBar : public Dialog, public ::testing::WithParamInterface<ScrollCase> {};

// A line moves the bar by 10 and a page by 50, and the result is held within 1 to 200. So 195 + 10
// = 205 becomes 200, and 30 - 50 = -20 becomes 1. A stored 500 is first shown as 200, and the move
// starts from there: 200 - 10 = 190.
TEST_P(DialogScrollBar, HoldsOneToTwoHundred) {
  const ScrollCase& c = GetParam();
  open("0", c.stored_speed, "0");
  EXPECT_EQ(state().speed, c.shown);
  user_scrolls(dialog, c.move);
  EXPECT_EQ(state().speed, c.after_move);
  expect_view_in_step();
  user_presses_button(dialog, C::ok_button);
  EXPECT_EQ(stored(kSpeedSetting.key), std::to_string(c.after_move));
}

INSTANTIATE_TEST_SUITE_P(
    Limits, DialogScrollBar,
    ::testing::Values(ScrollCase{"1", 1, ScrollMove::line_left, 1},
                      ScrollCase{"1", 1, ScrollMove::line_right, 11},
                      ScrollCase{"1", 1, ScrollMove::page_right, 51},
                      ScrollCase{"200", 200, ScrollMove::line_right, 200},
                      ScrollCase{"195", 195, ScrollMove::line_right, 200},
                      ScrollCase{"120", 120, ScrollMove::page_left, 70},
                      ScrollCase{"30", 30, ScrollMove::page_left, 1},
                      // Stored speeds the bar cannot hold show as its nearest end.
                      ScrollCase{"500", 200, ScrollMove::line_left, 190},
                      ScrollCase{"0", 1, ScrollMove::line_left, 1},
                      ScrollCase{"-40", 1, ScrollMove::page_right, 51}));

// Dragging sets a position directly instead of adding a step, so it needs the same limits: 250
// becomes 200 and -3 becomes 1.
TEST_F(Dialog, ThumbIsHeldWithinTheBar) {
  open("0", "20", "0");
  user_drags_thumb(dialog, 250);
  EXPECT_EQ(state().speed, 200);
  user_drags_thumb(dialog, -3);
  EXPECT_EQ(state().speed, 1);
}

// Only a stored 1 ticks the check. OK stores what the check shows, so a stored "2" or "-1" turns
// into "0" even if the user changes nothing.
TEST_F(Dialog, MouseModeShowsInTheIgnoreMouseCheck) {
  struct Case {
    const char* stored;
    std::int16_t shown;
  };
  for (const Case& c : {Case{"0", 0}, Case{"1", 1}, Case{"2", 0}, Case{"-1", 0}}) {
    FakeHost fresh;
    fresh.arguments = "/c";
    fresh.store.memory.values[std::string(kMouseModeSetting.key)] = c.stored;
    StartedRun run{fresh, sheets, random};
    EXPECT_EQ(run.dialog.state.ignore_mouse, c.shown) << c.stored;
    user_presses_button(run.dialog, C::ok_button);
    EXPECT_EQ(fresh.store.memory.value(kMouseModeSetting.key), std::to_string(c.shown)) << c.stored;
  }
}

// Both pictures are visible until the first tick. From then on exactly one is: mascot_2 after odd
// ticks and mascot_1 after even ones.
TEST_F(Dialog, MascotWavesOnePictureAtATime) {
  open("0", "20", "0");
  EXPECT_TRUE(state().mascot_1_visible);
  EXPECT_TRUE(state().mascot_2_visible);
  for (int n = 1; n <= 5; ++n) {
    mascot_timer_ticked(dialog);
    EXPECT_EQ(state().mascot_1_visible, n % 2 == 0) << n;
    EXPECT_EQ(state().mascot_2_visible, n % 2 == 1) << n;
    EXPECT_EQ(host.dialog_view.visible[C::mascot_1], n % 2 == 0) << n;
    EXPECT_EQ(host.dialog_view.visible[C::mascot_2], n % 2 == 1) << n;
  }
  // After the fifth tick, which hides mascot_1. The picture going away is hidden before the other
  // is shown.
  EXPECT_EQ(host.since_last("view.set_visible mascot_1 0"),
            (CallLog{"view.set_visible mascot_1 0", "view.set_visible mascot_2 1"}));
}

// The same dialog object is opened twice. The tick before CANCEL has hidden mascot_1, so seeing
// both pictures again shows that the second opening resets the state instead of carrying it on.
TEST_F(Dialog, EveryOpeningStartsFromTheInitialValues) {
  open("0", "20", "0");
  mascot_timer_ticked(dialog);
  user_presses_button(dialog, C::cancel_button);
  show_settings(dialog);
  EXPECT_TRUE(state().mascot_1_visible);
  EXPECT_TRUE(state().mascot_2_visible);
  EXPECT_EQ(state().keep_desktop, 0);
  EXPECT_TRUE(state().open);
}

}  // namespace
}  // namespace nagiroo::testing
