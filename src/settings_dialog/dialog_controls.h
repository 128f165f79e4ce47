// The settings dialog as data: the window and every control, as designed. Each front end
// builds its native dialog from this table and nothing else.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "program/stored_settings.h"
#include "program/translation.h"

namespace nagiroo {

// Every control of the dialog, from the top of the stacking order down; the timer last.
enum class DialogControl : std::uint8_t {
  mascot_1,            // the mascot, one pose
  keep_desktop_check,  // the desktop stays behind the bear (else black)
  background_frame,    // holds the two background options
  wipe_out_option,     // the bear wipes the desktop out
  desktop_option,      // the desktop stays as it is
  speed_frame,
  speed_bar,  // the timer interval
  slow_label,
  fast_label,
  ok_button,
  cancel_button,
  ignore_mouse_check,  // moving the mouse does not end the saver
  mascot_2,            // the mascot, the other pose
  mail_label,
  copyright_label,
  version_label,
  title_label,
  mascot_timer,  // swaps the mascot's poses
};
inline constexpr std::size_t kDialogControlCount = 18;

enum class ControlKind {
  picture_box,    // no border; shows `picture`
  check_box,      // value: 0 not ticked, 1 ticked
  frame,          // a group box; its caption (if any) on its top edge
  option_button,  // value: 0 not selected, 1 selected; one selected per container
  scroll_bar,     // horizontal; value within kScrollLimits
  label,
  push_button,
  timer,  // no window; `interval_ms`
};

// A font; an empty face means the dialog's default font (the platform's).
struct FontSpec {
  std::string_view face{};
  double size_pt = 0;
  bool bold = false;
  bool italic = false;
  int charset = 0;  // 128: Shift-JIS
  bool is_default() const { return face.empty(); }
};

inline constexpr std::string_view kJapaneseFace = "ＭＳ Ｐゴシック";
inline constexpr int kShiftJisCharset = 128;
inline constexpr FontSpec kDefaultFont{};
constexpr FontSpec japanese_font(double size_pt, bool bold = false, bool italic = false) {
  return FontSpec{kJapaneseFace, size_pt, bold, italic, kShiftJisCharset};
}

// Colours are 0x00RRGGBB.
inline constexpr std::uint32_t kBrown = 0x804000;       // RGB (128, 64, 0)
inline constexpr std::uint32_t kFastBrown = 0x804040;   // RGB (128, 64, 64), fast_label only
inline constexpr std::uint32_t kDialogGrey = 0xC0C0C0;  // RGB (192, 192, 192)

struct ControlSpec {
  DialogControl id{};
  std::string_view name{};  // as tests and logs print it: the DialogControl's name
  ControlKind kind{};
  std::optional<DialogControl> parent{};  // none: the dialog's client area
  // Twips, relative to the parent's top-left corner.
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  // UTF-8. Marked with tr_noop: English, shown through tr() in the user's language. Unmarked
  // (the title, version, copyright and mail): shown as they stand in every language.
  std::string_view caption{};
  bool translated = false;
  FontSpec font{};
  std::optional<std::uint32_t> text_colour{};  // none: the platform's default
  std::optional<std::uint32_t> back_colour{};  // none: the usual system colour for the kind
  int tab_index = -1;                          // position in the focus order
  bool takes_focus = false;                    // labels, frames and the timer take none
  std::int16_t initial_value = 0;              // check box, option button or scroll bar
  bool initially_visible = true;
  bool initially_enabled = true;
  std::int16_t command_index = -1;  // push buttons: 0 CANCEL, 1 OK, as designed
  std::string_view picture{};       // picture boxes: the mascot picture's name in assets/
  int interval_ms = 0;              // timers
};

struct ScrollLimits {
  std::int16_t min;
  std::int16_t max;
  std::int16_t small_change;  // an arrow click
  std::int16_t large_change;  // a click in the trough
};
// The speed bar offers every speed the setting holds.
inline constexpr ScrollLimits kScrollLimits{kSpeedSetting.lowest, kSpeedSetting.highest, 10, 50};

// The dialog window itself.
inline constexpr std::string_view kDialogCaption = "Nagiroo";
inline constexpr int kDialogClientWidth = 7410;  // twips
inline constexpr int kDialogClientHeight = 2340;
inline constexpr std::uint32_t kDialogBackColour = kDialogGrey;
// Fixed single border with a title bar; no control box (no system menu, no close button), no
// minimise or maximise button; a taskbar button with the caption and the program's icon.
// Neither push button is the default (Enter) or the cancel (Escape) button.
inline constexpr int kDialogTimerInterval = 150;  // ms

inline constexpr std::array<ControlSpec, kDialogControlCount> kDialogControls{{
    {.id = DialogControl::mascot_1,
     .name = "mascot_1",
     .kind = ControlKind::picture_box,
     .parent = std::nullopt,
     .left = 120,
     .top = 1560,
     .width = 735,
     .height = 735,
     .tab_index = 15,
     .takes_focus = true,
     .picture = "mascot_1.bmp"},
    {.id = DialogControl::keep_desktop_check,
     .name = "keep_desktop_check",
     .kind = ControlKind::check_box,
     .parent = std::nullopt,
     .left = 4200,
     .top = 120,
     .width = 2175,
     .height = 255,
     // TRANSLATORS: a check box: ticked, the bear rides over the desktop, else over black. The
     // dialog's boxes are small; the X11 tests tell which caption does not fit.
     .caption = tr_noop("Show desktop"),
     .translated = true,
     .font = japanese_font(12),
     .text_colour = kBrown,
     .tab_index = 14,
     .takes_focus = true,
     .initial_value = 1},
    {.id = DialogControl::background_frame,
     .name = "background_frame",
     .kind = ControlKind::frame,
     .parent = std::nullopt,
     .left = 4080,
     .top = 120,
     .width = 3255,
     .height = 975,
     .tab_index = 11},
    {.id = DialogControl::wipe_out_option,
     .name = "wipe_out_option",
     .kind = ControlKind::option_button,
     .parent = DialogControl::background_frame,
     .left = 600,
     .top = 600,
     .width = 2295,
     .height = 255,
     // TRANSLATORS: an option under "Show desktop": the bear wipes the desktop out.
     .caption = tr_noop("Wipe it out"),
     .translated = true,
     .font = japanese_font(12),
     .text_colour = kBrown,
     .tab_index = 13,
     .takes_focus = true},
    {.id = DialogControl::desktop_option,
     .name = "desktop_option",
     .kind = ControlKind::option_button,
     .parent = DialogControl::background_frame,
     .left = 600,
     .top = 360,
     .width = 2295,
     .height = 255,
     // TRANSLATORS: an option under "Show desktop": the desktop stays as it is.
     .caption = tr_noop("Leave it as is"),
     .translated = true,
     .font = japanese_font(12),
     .text_colour = kBrown,
     .tab_index = 12,
     .takes_focus = true},
    {.id = DialogControl::speed_frame,
     .name = "speed_frame",
     .kind = ControlKind::frame,
     .parent = std::nullopt,
     .left = 120,
     .top = 120,
     .width = 3855,
     .height = 975,
     .caption = tr_noop("Speed"),
     .translated = true,
     .font = japanese_font(12),
     .text_colour = kBrown,
     .tab_index = 3},
    {.id = DialogControl::speed_bar,
     .name = "speed_bar",
     .kind = ControlKind::scroll_bar,
     .parent = DialogControl::speed_frame,
     .left = 240,
     .top = 240,
     .width = 3495,
     .height = 255,
     .tab_index = 4,
     .takes_focus = true,
     .initial_value = 1},
    {.id = DialogControl::slow_label,
     .name = "slow_label",
     .kind = ControlKind::label,
     .parent = DialogControl::speed_frame,
     .left = 3000,
     .top = 600,
     .width = 735,
     .height = 255,
     // TRANSLATORS: the right end of the speed bar; room for about five letters.
     .caption = tr_noop("Slow"),
     .translated = true,
     .font = japanese_font(12),
     .text_colour = kBrown,
     .tab_index = 5},
    {.id = DialogControl::fast_label,
     .name = "fast_label",
     .kind = ControlKind::label,
     .parent = DialogControl::speed_frame,
     .left = 120,
     .top = 600,
     .width = 735,
     .height = 255,
     // TRANSLATORS: the left end of the speed bar; room for about five letters.
     .caption = tr_noop("Fast"),
     .translated = true,
     .font = japanese_font(12),
     .text_colour = kFastBrown,
     .tab_index = 6},
    {.id = DialogControl::ok_button,
     .name = "ok_button",
     .kind = ControlKind::push_button,
     .parent = std::nullopt,
     .left = 5760,
     .top = 1800,
     .width = 1575,
     .height = 495,
     .caption = tr_noop("OK"),
     .translated = true,
     .font = japanese_font(9.75),
     .tab_index = 2,
     .takes_focus = true,
     .command_index = 1},
    {.id = DialogControl::cancel_button,
     .name = "cancel_button",
     .kind = ControlKind::push_button,
     .parent = std::nullopt,
     .left = 4080,
     .top = 1800,
     .width = 1575,
     .height = 495,
     .caption = tr_noop("Cancel"),
     .translated = true,
     .font = japanese_font(9.75),
     .tab_index = 1,
     .takes_focus = true,
     .command_index = 0},
    {.id = DialogControl::ignore_mouse_check,
     .name = "ignore_mouse_check",
     .kind = ControlKind::check_box,
     .parent = std::nullopt,
     .left = 4200,
     .top = 1320,
     .width = 3240,
     .height = 255,
     // TRANSLATORS: a check box: ticked, moving the mouse does not end the screen saver.
     .caption = tr_noop("Mouse moves do not end it"),
     .translated = true,
     .font = kDefaultFont,
     .text_colour = kBrown,
     .back_colour = kDialogGrey,
     .tab_index = 0,
     .takes_focus = true,
     .initial_value = 1},
    {.id = DialogControl::mascot_2,
     .name = "mascot_2",
     .kind = ControlKind::picture_box,
     .parent = std::nullopt,
     .left = 120,
     .top = 1560,
     .width = 735,
     .height = 735,
     .tab_index = 16,
     .takes_focus = true,
     .picture = "mascot_2.bmp"},
    {.id = DialogControl::mail_label,
     .name = "mail_label",
     .kind = ControlKind::label,
     .parent = std::nullopt,
     .left = 1200,
     .top = 2040,
     .width = 2775,
     .height = 255,
     .caption = "mail: nagiroo@example.com",
     .tab_index = 10},
    {.id = DialogControl::copyright_label,
     .name = "copyright_label",
     .kind = ControlKind::label,
     .parent = std::nullopt,
     .left = 1200,
     .top = 1800,
     .width = 2175,
     .height = 255,
     .caption = "(C) 1998 Mopeton",
     .tab_index = 9},
    {.id = DialogControl::version_label,
     .name = "version_label",
     .kind = ControlKind::label,
     .parent = std::nullopt,
     .left = 2880,
     .top = 1560,
     .width = 1095,
     .height = 255,
     .caption = "Ｖｅｒ. 1.01",
     .font = japanese_font(12, true),
     .text_colour = kBrown,
     .tab_index = 8},
    {.id = DialogControl::title_label,
     .name = "title_label",
     .kind = ControlKind::label,
     .parent = std::nullopt,
     .left = 600,
     .top = 1200,
     .width = 3135,
     .height = 375,
     .caption = "Nagiroo",
     .font = japanese_font(15.75, true, true),
     .text_colour = kBrown,
     .tab_index = 7},
    {.id = DialogControl::mascot_timer,
     .name = "mascot_timer",
     .kind = ControlKind::timer,
     .parent = std::nullopt,
     .interval_ms = kDialogTimerInterval},
}};

constexpr const ControlSpec& dialog_control(DialogControl id) {
  return kDialogControls[static_cast<std::size_t>(id)];
}

// Where a control sits in the dialog's client area, in twips: a frame's controls are placed
// from the frame's corner.
struct DialogPosition {
  int left = 0;
  int top = 0;
};

constexpr DialogPosition dialog_position(const ControlSpec& design) {
  DialogPosition at{design.left, design.top};
  if (design.parent) {
    at.left += dialog_control(*design.parent).left;
    at.top += dialog_control(*design.parent).top;
  }
  return at;
}

}  // namespace nagiroo
