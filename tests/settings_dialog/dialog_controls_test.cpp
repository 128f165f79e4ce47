/*
 * Checks the constant table kDialogControls: the place, tab index, frame and bounds of its rows.
 * The loops walk the whole table and print the row's name on a failure; single rows are then
 * looked up by id through dialog_control. The timer row has neither a tab index nor a place on the
 * client area to check, so the loops about those pass over it.
 */
#include <gtest/gtest.h>

#include <set>

#include "settings_dialog/dialog_controls.h"

namespace nagiroo::testing {
namespace {

TEST(DialogControls, TableIsInStackingOrderWithOneRowPerControl) {
  // Row i must hold the id whose value is i. A row added out of step with the enum makes the rows
  // after it fail as well.
  for (std::size_t i = 0; i < kDialogControls.size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(kDialogControls[i].id), i) << kDialogControls[i].name;
  }
  EXPECT_EQ(kDialogControls.back().kind, ControlKind::timer);
  EXPECT_EQ(kDialogControls.back().interval_ms, 150);
}

TEST(DialogControls, TabOrderRunsFromTheIgnoreMouseCheckWithoutGapsOrTwins) {
  std::set<int> tab_indices;
  for (const ControlSpec& c : kDialogControls) {
    if (c.kind != ControlKind::timer) {
      EXPECT_TRUE(tab_indices.insert(c.tab_index).second) << c.name;
    }
  }
  // The numbers 0 to 16 are exactly 17, so 17 distinct indices with these two ends leave no gap.
  EXPECT_EQ(tab_indices.size(), 17u);
  EXPECT_EQ(*tab_indices.begin(), 0);
  EXPECT_EQ(*tab_indices.rbegin(), 16);
  EXPECT_EQ(dialog_control(DialogControl::ignore_mouse_check).tab_index, 0);
  for (const ControlSpec& c : kDialogControls) {
    if (c.kind == ControlKind::label || c.kind == ControlKind::frame) {
      EXPECT_FALSE(c.takes_focus) << c.name;
    }
  }
}

TEST(DialogControls, ChildrenLieInsideTheirFrames) {
  for (const ControlSpec& c : kDialogControls) {
    if (!c.parent) continue;
    const ControlSpec& frame = dialog_control(*c.parent);
    EXPECT_EQ(frame.kind, ControlKind::frame) << c.name;
    // A child's left and top count from its frame's corner, so the frame's own left and top stay
    // out of the sum.
    EXPECT_LE(c.left + c.width, frame.width) << c.name;
    EXPECT_LE(c.top + c.height, frame.height) << c.name;
  }
  // keep_desktop_check titles background_frame from outside it.
  EXPECT_FALSE(dialog_control(DialogControl::keep_desktop_check).parent.has_value());
  EXPECT_EQ(dialog_control(DialogControl::desktop_option).parent, DialogControl::background_frame);
  EXPECT_EQ(dialog_control(DialogControl::speed_bar).parent, DialogControl::speed_frame);
}

TEST(DialogControls, OnlyTheIgnoreMouseCheckReachesPastTheClientArea) {
  for (const ControlSpec& c : kDialogControls) {
    if (c.parent || c.kind == ControlKind::timer) continue;
    const int overhang = c.left + c.width - kDialogClientWidth;
    // Comparing two truth values fails both ways: when another control sticks out and when
    // ignore_mouse_check no longer does.
    EXPECT_EQ(overhang > 0, c.id == DialogControl::ignore_mouse_check) << c.name;
    EXPECT_LE(c.top + c.height, kDialogClientHeight) << c.name;
  }
  EXPECT_EQ(dialog_control(DialogControl::ignore_mouse_check).left +
                dialog_control(DialogControl::ignore_mouse_check).width - kDialogClientWidth,
            30);
}

TEST(DialogControls, ButtonsKeepTheirDesignedIndices) {
  EXPECT_EQ(dialog_control(DialogControl::cancel_button).command_index, 0);
  EXPECT_EQ(dialog_control(DialogControl::cancel_button).caption, "Cancel");
  EXPECT_EQ(dialog_control(DialogControl::ok_button).command_index, 1);
  EXPECT_EQ(dialog_control(DialogControl::ok_button).caption, "OK");
}

}  // namespace
}  // namespace nagiroo::testing
