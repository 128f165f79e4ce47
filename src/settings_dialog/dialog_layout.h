// What every native dialog derives from the control table: where each control lies in pixels,
// the order the focus moves in, where Tab stops, and the face that stands in for the
// dialog's Japanese one.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "engine/geometry.h"
#include "settings_dialog/dialog_controls.h"

namespace nagiroo {

// The caption a control shows: a translated one in the user's language, the others as they
// stand.
std::string_view shown_caption(const ControlSpec& design);

// A control's place in the dialog's client area, pixels.
Rect control_box(const ControlSpec& design, double twips_per_pixel_x, double twips_per_pixel_y);
// The client area's width and height, pixels.
Size dialog_client_size(double twips_per_pixel_x, double twips_per_pixel_y);

// The controls that take the focus, by tab index: the order Tab moves the focus in.
std::span<const DialogControl> focus_order();

using ControlTest = std::function<bool(DialogControl)>;

// Whether Tab stops at `control`: every control that takes the focus does, except that of a
// frame's option buttons only the selected one does, or the first when none is selected.
// `selected` tells whether an option button is selected now.
bool is_tab_stop(DialogControl control, const ControlTest& selected);

// Where the focus starts: the first control of the focus order that `can_focus` accepts.
std::optional<DialogControl> first_focus(const ControlTest& can_focus);

// Where Tab (or Shift+Tab, `backwards`) moves the focus from `current` (none: from before the
// first control): the next tab stop of the focus order that `can_focus` accepts, wrapping
// round.
std::optional<DialogControl> next_focus(std::optional<DialogControl> current, bool backwards,
                                        const ControlTest& can_focus, const ControlTest& selected);

// The dialog's Japanese face, then the proportional faces that stand in for it where it is
// not installed, the nearest look first.
inline constexpr std::array<std::string_view, 9> kJapaneseFaces{
    kJapaneseFace, "MS PGothic", "MS UI Gothic",     "Meiryo UI",   "Yu Gothic UI",
    "IPAPGothic",  "VL PGothic", "Noto Sans CJK JP", "TakaoPGothic"};

}  // namespace nagiroo
