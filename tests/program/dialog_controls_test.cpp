/*
 * Checks the constant table that describes the settings dialog's controls, without opening a
 * dialog. The tests guard what a row edit could upset: the order of the rows, the tab order, the
 * nesting in frames and the fit in the client area.
 */
#include <gtest/gtest.h>

#include <set>

#include "settings_dialog/dialog_controls.h"

namespace nagiroo::testing {
namespace {

TEST(DialogControls, TableIsInStackingOrderWithOneRowPerControl) {
  for (std::size_t i = 0; i < kDialogControls.size(); ++i) {
    // A control's numeric id must equal its row index, so inserting or moving a row means changing
    // the enum in step.
    EXPECT_EQ(static_cast<std::size_t>(kDialogControls[i].id), i) << kDialogControls[i].name;
  }
  EXPECT_EQ(kDialogControls.back().kind, ControlKind::timer);
  EXPECT_EQ(kDialogControls.back().interval_ms, 150);
}

TEST(DialogControls, TabOrderRunsFromCheck1WithoutGapsOrTwins) {
  std::set<int> tab_indices;
  for (const ControlSpec& c : kDialogControls) {
    if (c.kind != ControlKind::timer) {
      EXPECT_TRUE(tab_indices.insert(c.tab_index).second) << c.name;
    }
  }
  // Seventeen distinct indices with lowest 0 and highest 16 leave no room for a gap.
  EXPECT_EQ(tab_indices.size(), 17u);
  EXPECT_EQ(*tab_indices.begin(), 0);
  EXPECT_EQ(*tab_indices.rbegin(), 16);
  EXPECT_EQ(dialog_control(DialogControl::Check1).tab_index, 0);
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
    // A child's position counts from its frame's corner, so its far edges are compared with the
    // frame's size and not with the frame's place.
    EXPECT_LE(c.left + c.width, frame.width) << c.name;
    EXPECT_LE(c.top + c.height, frame.height) << c.name;
  }
  // Check2 titles Frame3 from outside it.
  EXPECT_FALSE(dialog_control(DialogControl::Check2).parent.has_value());
  EXPECT_EQ(dialog_control(DialogControl::Option1).parent, DialogControl::Frame3);
  EXPECT_EQ(dialog_control(DialogControl::HScroll2).parent, DialogControl::Frame1);
}

TEST(DialogControls, OnlyCheck1ReachesPastTheClientArea) {
  for (const ControlSpec& c : kDialogControls) {
    if (c.parent || c.kind == ControlKind::timer) continue;
    const int overhang = c.left + c.width - kDialogClientWidth;
    // The comparison works both ways: another control that sticks out fails, and so does Check1 if
    // it stops sticking out.
    EXPECT_EQ(overhang > 0, c.id == DialogControl::Check1) << c.name;
    EXPECT_LE(c.top + c.height, kDialogClientHeight) << c.name;
  }
  EXPECT_EQ(dialog_control(DialogControl::Check1).left +
                dialog_control(DialogControl::Check1).width - kDialogClientWidth,
            30);
}

TEST(DialogControls, ButtonsFormTheCommandArray) {
  EXPECT_EQ(dialog_control(DialogControl::Command0).command_index, 0);
  EXPECT_EQ(dialog_control(DialogControl::Command0).caption, "CANCEL");
  EXPECT_EQ(dialog_control(DialogControl::Command1).command_index, 1);
  EXPECT_EQ(dialog_control(DialogControl::Command1).caption, "Ｏ    Ｋ");
}

}  // namespace
}  // namespace nagiroo::testing
