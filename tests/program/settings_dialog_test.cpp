/*
 * Drives the settings dialog as a user would and checks three things against each other: the
 * dialog's state, what the view was told to show, and what ends up in the store. A test stores
 * settings, opens the dialog with /c, sends clicks, scrolls or timer ticks, and finishes with
 * command 1 for OK or 0 for CANCEL. Changes stay in the dialog until OK, so the store and the
 * program's settings are looked at after the closing command.
 */
#include <gtest/gtest.h>

#include "program/program_fixture.h"
#include "settings_dialog/settings_dialog.h"

namespace nagiroo::testing {
namespace {

using C = DialogControl;

class Dialog : public ProgramTest {
 protected:
  void open(const std::string& mouse_mode, const std::string& speed,
            const std::string& shadow_mode) {
    store_settings(mouse_mode, speed, shadow_mode);
    // Zeroed before the start, so a later count covers the program's own writes and not the
    // preparation.
    host.store.memory.writes = 0;
    start("/c");
  }
  const SettingsDialogState& state() const { return dialog.state; }
  // What the view shows agrees with the shared state.
  void expect_view_in_step() {
    // Looking up a control with [] adds it as 0 when it is absent, so one that was not shown
    // passes for a state of 0.
    FakeDialogView& v = host.dialog_view;
    EXPECT_EQ(v.shown[C::Check1], state().check1);
    EXPECT_EQ(v.shown[C::Check2], state().check2);
    EXPECT_EQ(v.shown[C::HScroll2], state().hscroll2);
  }
  std::optional<std::string> stored(std::string_view key) const {
    return host.store.memory.value(key);
  }
};

TEST_F(Dialog, OpensCentredFilledAndThenShown) {
  open("1", "35", "2");
  const CallLog tail = host.since_last("load_frmSet");
  const CallLog expected{
      "load_frmSet",
      "view.set_position 1050 2227.5",  // ((640 x 15) - 7500) / 2, ((480 x 15) - 2745) / 2
      "view.show_check_state Check1 1",
      "view.show_scroll_value 35",
      "view.show_option_value Option2 1",
      "view.show_option_value Option1 0",
      "view.show_modeless",
  };
  EXPECT_EQ(tail, expected);
}

struct ShadowCase {
  const char* shadow_mode;
  std::int16_t check2;
  bool option1;
  bool option2;
  bool enabled;
  const char* stored_by_ok;
};

class DialogByShadowMode : public Dialog, public ::testing::WithParamInterface<ShadowCase> {};

// OK must give back the stored mode when nothing was touched. Mode 5 matches neither option:
// Check2 is ticked, both options stay unselected, and 5 is stored again.
TEST_P(DialogByShadowMode, ShowsTheBackgroundChoiceAndOkStoresItAgain) {
  const ShadowCase& c = GetParam();
  open("0", "20", c.shadow_mode);
  EXPECT_EQ(state().check2, c.check2);
  EXPECT_EQ(state().option1, c.option1);
  EXPECT_EQ(state().option2, c.option2);
  EXPECT_EQ(state().option1_enabled, c.enabled);
  EXPECT_EQ(state().option2_enabled, c.enabled);
  expect_view_in_step();
  frmSet::Command_Click(dialog, 1);
  EXPECT_EQ(stored(kKeyShadowMode), c.stored_by_ok);
  // The unload comes last, so the values are already stored when the dialog goes.
  EXPECT_EQ(host.log.back(), "view.unload");
}

INSTANTIATE_TEST_SUITE_P(Modes, DialogByShadowMode,
                         ::testing::Values(ShadowCase{"0", 0, false, true, false, "0"},
                                           ShadowCase{"1", 1, true, false, true, "1"},
                                           ShadowCase{"2", 1, false, true, true, "2"},
                                           ShadowCase{"5", 1, false, false, true, "5"}));

TEST_F(Dialog, ModeZeroClearsCheck2WhichDisablesTheOptions) {
  open("0", "20", "0");
  // The options are filled in first and disabled afterwards, as a result of clearing Check2.
  // Option2 thus stays selected though it cannot be clicked.
  const CallLog tail = host.since_last("view.show_option_value Option1 0");
  const CallLog expected{
      "view.show_option_value Option1 0", "view.show_option_value Option2 1",
      "view.show_check_state Check2 0",   "view.set_enabled Option1 0",
      "view.set_enabled Option2 0",       "view.show_modeless",
  };
  EXPECT_EQ(tail, expected);
}

TEST_F(Dialog, OtherModeStoresTheOptionChosen) {
  open("0", "20", "5");
  // Choosing an option replaces the unknown mode 5, which would have been kept without this click.
  frmSet::user_clicks_option(dialog, C::Option1);
  frmSet::Command_Click(dialog, 1);
  EXPECT_EQ(stored(kKeyShadowMode), "1");
}

TEST_F(Dialog, OkStoresWhatTheControlsShow) {
  open("0", "20", "0");
  frmSet::user_clicks_check(dialog, C::Check1);  // ticked: 1
  // Mode 0 opened with the options disabled, and a disabled option ignores clicks, so this must
  // come before the click on Option2.
  frmSet::user_clicks_check(dialog, C::Check2);  // ticked again: the options come back
  EXPECT_TRUE(state().option1_enabled);
  frmSet::user_clicks_option(dialog, C::Option2);
  frmSet::user_drags_thumb(dialog, 35);
  frmSet::Command_Click(dialog, 1);
  EXPECT_EQ(stored(kKeySpeed), "35");
  EXPECT_EQ(stored(kKeyMouseMode), "1");
  EXPECT_EQ(stored(kKeyShadowMode), "2");
  // One write for each of the three settings.
  EXPECT_EQ(host.store.memory.writes, 3);
  EXPECT_EQ(program.m.speed, 35);
  EXPECT_TRUE(host.dialog_view.unloaded);
}

TEST_F(Dialog, CancelWritesNothingAndKeepsTheSettings) {
  open("1", "80", "1");
  // Three controls are changed first, so that a value leaking out on CANCEL would show. The scroll
  // moves the bar from 80 to 130 while the program's speed must stay 80.
  frmSet::user_clicks_check(dialog, C::Check1);
  frmSet::user_clicks_check(dialog, C::Check2);
  frmSet::user_scrolls(dialog, ScrollMove::page_right);
  frmSet::Command_Click(dialog, 0);
  EXPECT_EQ(host.store.memory.writes, 0);
  EXPECT_EQ(program.m.mouse_mode, 1);
  EXPECT_EQ(program.m.speed, 80);
  EXPECT_EQ(program.m.shadow_mode, 1);
  EXPECT_EQ(host.log.back(), "view.unload");
  // The dialog is gone: later events change nothing.
  host.log.clear();
  frmSet::Timer1_Timer(dialog);
  frmSet::Command_Click(dialog, 1);
  EXPECT_TRUE(host.log.empty());
}

TEST_F(Dialog, ClearingCheck2StoresZeroAndTickingItRestoresTheChoice) {
  open("0", "20", "1");
  frmSet::user_clicks_check(dialog, C::Check2);
  EXPECT_FALSE(state().option1_enabled);
  EXPECT_FALSE(state().option2_enabled);
  EXPECT_TRUE(state().option1);                    // the selection survives
  frmSet::user_clicks_option(dialog, C::Option2);  // disabled: no effect
  EXPECT_TRUE(state().option1);

  frmSet::user_clicks_check(dialog, C::Check2);
  EXPECT_TRUE(state().option1_enabled);
  EXPECT_TRUE(state().option2_enabled);
  EXPECT_TRUE(state().option1);
  // Third click in a row: clear, tick, clear. Option1 is still selected, yet the empty Check2 wins
  // and 0 is stored.
  frmSet::user_clicks_check(dialog, C::Check2);
  frmSet::Command_Click(dialog, 1);
  EXPECT_EQ(stored(kKeyShadowMode), "0");
}

TEST_F(Dialog, Check2ClickRunsOnlyWhenTheStateChanges) {
  open("0", "20", "1");
  // Opening the dialog may have logged the same entries, so the log is emptied before counting.
  host.log.clear();
  frmSet::set_check_value(dialog, C::Check2, 1);  // already ticked
  EXPECT_EQ(host.count("view.set_enabled Option1 1"), 0);
  frmSet::set_check_value(dialog, C::Check2, 0);
  EXPECT_EQ(host.count("view.set_enabled Option1 0"), 1);
}

struct ScrollCase {
  const char* stored_speed;
  std::int16_t shown;
  ScrollMove move;
  std::int16_t after_move;
};

class DialogScrollBar : public Dialog, public ::testing::WithParamInterface<ScrollCase> {};

// What OK stores is the held value, so a speed outside the bar's range does not survive. A stored
// 500 shows as 200, one line to the left makes it 190, and 190 is written.
TEST_P(DialogScrollBar, HoldsOneToTwoHundred) {
  const ScrollCase& c = GetParam();
  open("0", c.stored_speed, "0");
  EXPECT_EQ(state().hscroll2, c.shown);
  frmSet::user_scrolls(dialog, c.move);
  EXPECT_EQ(state().hscroll2, c.after_move);
  expect_view_in_step();
  frmSet::Command_Click(dialog, 1);
  EXPECT_EQ(stored(kKeySpeed), std::to_string(c.after_move));
}

// A line is 10 and a page is 50, and the result is held to 1 to 200: 195 + 10 = 205 becomes 200,
// and 30 - 50 = -20 becomes 1.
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

TEST_F(Dialog, ThumbIsHeldWithinTheBar) {
  open("0", "20", "0");
  // The thumb sends a value directly instead of a step, so both ends are tried again on this path.
  frmSet::user_drags_thumb(dialog, 250);
  EXPECT_EQ(state().hscroll2, 200);
  frmSet::user_drags_thumb(dialog, -3);
  EXPECT_EQ(state().hscroll2, 1);
}

TEST_F(Dialog, MouseModeShowsInCheck1) {
  struct Case {
    const char* stored;
    std::int16_t shown;
  };
  // Just the value 1 ticks the box. The others show as clear, so OK turns a stored 2 or -1 into 0
  // even without a click.
  for (const Case& c : {Case{"0", 0}, Case{"1", 1}, Case{"2", 0}, Case{"-1", 0}}) {
    // A host for each case keeps one case's stored value and log out of the next.
    FakeHost fresh;
    fresh.arguments = "/c";
    fresh.store.memory.save_setting(kSettingsApp, kSettingsSection, kKeyMouseMode, c.stored);
    Program run{fresh, sheets, random};
    SettingsDialog run_dialog{run, fresh};
    Main(run, run_dialog);
    EXPECT_EQ(run_dialog.state.check1, c.shown) << c.stored;
    frmSet::Command_Click(run_dialog, 1);
    EXPECT_EQ(fresh.store.memory.value(kKeyMouseMode), std::to_string(c.shown)) << c.stored;
  }
}

TEST_F(Dialog, MascotWavesOnePictureAtATime) {
  open("0", "20", "0");
  // Both pictures are visible until the first tick, which hides the first one; from then on they
  // take turns, with the second visible after odd ticks.
  EXPECT_TRUE(state().picture1_visible);
  EXPECT_TRUE(state().picture2_visible);
  for (int n = 1; n <= 5; ++n) {
    frmSet::Timer1_Timer(dialog);
    EXPECT_EQ(state().picture1_visible, n % 2 == 0) << n;
    EXPECT_EQ(state().picture2_visible, n % 2 == 1) << n;
    EXPECT_EQ(host.dialog_view.visible[C::Picture1], n % 2 == 0) << n;
    EXPECT_EQ(host.dialog_view.visible[C::Picture2], n % 2 == 1) << n;
  }
  // The fifth tick is odd, so it is the last to hide Picture1, and nothing may follow its two
  // calls.
  EXPECT_EQ(host.since_last("view.set_visible Picture1 0"),
            (CallLog{"view.set_visible Picture1 0", "view.set_visible Picture2 1"}));
}

TEST_F(Dialog, EveryOpeningStartsFromTheInitialValues) {
  open("0", "20", "0");
  // One tick leaves Picture1 hidden, so the second opening has something to put back.
  frmSet::Timer1_Timer(dialog);
  frmSet::Command_Click(dialog, 0);
  // Opens the same dialog object again, so state left from the first opening would be seen below.
  show_settings(dialog);
  EXPECT_TRUE(state().picture1_visible);
  EXPECT_TRUE(state().picture2_visible);
  EXPECT_EQ(state().check2, 0);
  EXPECT_TRUE(state().loaded);
}

}  // namespace
}  // namespace nagiroo::testing
