/*
 * Checks what is worked out from the control table: the order of focus, the tab stops, the walk
 * with Tab and the pixel boxes. The focus functions hold no state of their own; the caller passes
 * in predicates that say which option is selected and which control can take the focus now. The
 * tests therefore use small lambdas and need no open dialog.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

#include "settings_dialog/dialog_layout.h"

namespace nagiroo::testing {
namespace {

using C = DialogControl;

TEST(DialogLayout, FocusOrderIsEveryFocusTakerByTabIndex) {
  const std::vector<C> order(focus_order().begin(), focus_order().end());
  EXPECT_EQ(order, (std::vector<C>{C::ignore_mouse_check, C::cancel_button, C::ok_button,
                                   C::speed_bar, C::desktop_option, C::wipe_out_option,
                                   C::keep_desktop_check, C::mascot_1, C::mascot_2}));
}

// An option button's stop depends on its whole group. With none selected, desktop_option stands
// in, so that Tab can still reach the frame; with both selected, both are stops.
TEST(DialogLayout, TabStopsAtTheSelectedOptionButtonOnly) {
  struct Case {
    std::set<C> selected;
    bool desktop_stop;
    bool wipe_out_stop;
  };
  for (const Case& c :
       {Case{{C::desktop_option}, true, false}, Case{{C::wipe_out_option}, false, true},
        Case{{}, true, false},  // none selected: the first of the frame
        Case{{C::desktop_option, C::wipe_out_option}, true, true}}) {
    const auto selected = [&](C id) { return c.selected.count(id) != 0; };
    EXPECT_EQ(is_tab_stop(C::desktop_option, selected), c.desktop_stop) << c.selected.size();
    EXPECT_EQ(is_tab_stop(C::wipe_out_option, selected), c.wipe_out_stop) << c.selected.size();
    EXPECT_TRUE(is_tab_stop(C::keep_desktop_check, selected));
    EXPECT_FALSE(is_tab_stop(C::speed_frame, selected));
    EXPECT_FALSE(is_tab_stop(C::title_label, selected));
  }
}

TEST(DialogLayout, TabWalksTheStopsRoundBothWays) {
  const auto selected = [](C id) { return id == C::wipe_out_option; };
  // The mascot being shown is the only picture that can take the focus.
  const auto can_focus = [](C id) { return id != C::mascot_2; };
  std::vector<C> forwards;
  std::optional<C> at;
  // There are seven stops here, since desktop_option is not selected and mascot_2 cannot take the
  // focus. Nine steps therefore pass the end and show the wrap to the first two.
  for (int i = 0; i < 9; ++i) {
    at = next_focus(at, false, can_focus, selected);
    ASSERT_TRUE(at);
    forwards.push_back(*at);
  }
  EXPECT_EQ(forwards, (std::vector<C>{C::ignore_mouse_check, C::cancel_button, C::ok_button,
                                      C::speed_bar, C::wipe_out_option, C::keep_desktop_check,
                                      C::mascot_1, C::ignore_mouse_check, C::cancel_button}));
  EXPECT_EQ(next_focus(C::ignore_mouse_check, true, can_focus, selected), C::mascot_1);
  EXPECT_EQ(next_focus(C::keep_desktop_check, true, can_focus, selected), C::wipe_out_option);
  // With no current control, walking backwards starts at the last stop, as walking forwards starts
  // at the first.
  EXPECT_EQ(next_focus(std::nullopt, true, can_focus, selected), C::mascot_1);
  // When nothing can take the focus, the walk has to end with no result instead of circling.
  EXPECT_EQ(next_focus(
                C::speed_bar, false, [](C) { return false; }, selected),
            std::nullopt);
  EXPECT_EQ(first_focus(can_focus), C::ignore_mouse_check);
  EXPECT_EQ(first_focus([](C id) { return id == C::ok_button; }), C::ok_button);
}

TEST(DialogLayout, ControlsArePlacedInPixelsFromTheirFramesCorner) {
  // 15 twips a pixel: 96 dpi.
  EXPECT_EQ(control_box(dialog_control(C::speed_bar), 15, 15), (Rect{24, 24, 233, 17}));
  EXPECT_EQ(control_box(dialog_control(C::ok_button), 15, 15), (Rect{384, 120, 105, 33}));
  // A width of 7410 twips fits both scales tested: 7410 / 15 = 494, and 7410 / 12 = 617.5, which
  // rounds to 618.
  EXPECT_EQ(dialog_client_size(15, 15), (Size{494, 156}));
  // 10 twips a pixel (144 dpi): halves round away from zero.
  EXPECT_EQ(control_box(dialog_control(C::mascot_1), 10, 10), (Rect{12, 156, 74, 74}));
  // 12 twips a pixel (120 dpi).
  EXPECT_EQ(dialog_client_size(12, 12), (Size{618, 195}));
}

TEST(DialogLayout, TheJapaneseFaceComesBeforeItsStandIns) {
  EXPECT_EQ(kJapaneseFaces.front(), kJapaneseFace);
  const std::set<std::string_view> faces(kJapaneseFaces.begin(), kJapaneseFaces.end());
  // The set drops duplicates, so equal sizes mean that no face is listed twice.
  EXPECT_EQ(faces.size(), kJapaneseFaces.size());
  EXPECT_TRUE(faces.count("IPAPGothic"));
}

}  // namespace
}  // namespace nagiroo::testing
