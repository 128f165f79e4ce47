/*
 * Keeps the settings dialog's shared state and its native view in step. show_settings builds the
 * view, resets the state and fills the controls from the program's options. The handlers then
 * change dialog.state and pass each change on to the view, and close_settings copies the state
 * back into the options and saves them on OK. show_settings has to run first: until it sets
 * dialog.view and state.open, and again after closing, the handlers return without doing anything.
 */
#include "settings_dialog/settings_dialog.h"

#include <algorithm>

#include "program/settings_store.h"
#include "program/units.h"

namespace nagiroo {

namespace {

// Dereferences without a test, so a caller needs dialog_open to hold first, or to have just set
// dialog.view as show_settings does.
SettingsDialogView& view(SettingsDialog& dialog) {
  return *dialog.view;
}

bool dialog_open(const SettingsDialog& dialog) {
  return !dialog.program.ended && dialog.state.open && dialog.view != nullptr;
}

// A reference into dialog.state, read and written through by the callers. Every control but
// ignore_mouse_check ends up at keep_desktop, so test is_check_box first.
std::int16_t& check_state(SettingsDialog& dialog, DialogControl check_box) {
  return check_box == DialogControl::ignore_mouse_check ? dialog.state.ignore_mouse
                                                        : dialog.state.keep_desktop;
}

bool is_check_box(DialogControl control) {
  return control == DialogControl::ignore_mouse_check ||
         control == DialogControl::keep_desktop_check;
}

bool is_option_button(DialogControl control) {
  return control == DialogControl::desktop_option || control == DialogControl::wipe_out_option;
}

// desktop_option and wipe_out_option share background_frame: selecting one clears the other.
void set_option_value(SettingsDialog& dialog, DialogControl option_button, bool selected) {
  SettingsDialogState& d = dialog.state;
  const bool first = option_button == DialogControl::desktop_option;
  (first ? d.desktop_option : d.wipe_out_option) = selected;
  view(dialog).show_option_value(option_button, selected);
  if (selected) {
    const DialogControl other =
        first ? DialogControl::wipe_out_option : DialogControl::desktop_option;
    bool& other_value = first ? d.wipe_out_option : d.desktop_option;
    if (other_value) {
      other_value = false;
      view(dialog).show_option_value(other, false);
    }
  }
}

void set_enabled(SettingsDialog& dialog, DialogControl option_button, bool enabled) {
  (option_button == DialogControl::desktop_option ? dialog.state.desktop_option_enabled
                                                  : dialog.state.wipe_out_option_enabled) = enabled;
  view(dialog).set_enabled(option_button, enabled);
}

void set_picture_visible(SettingsDialog& dialog, DialogControl picture, bool visible) {
  (picture == DialogControl::mascot_1 ? dialog.state.mascot_1_visible
                                      : dialog.state.mascot_2_visible) = visible;
  view(dialog).set_visible(picture, visible);
}

// Where a length of `inner` pixels starts centred in one of `outer`: the halving done in
// twips at `twips_per_pixel`, as the dialog's design is laid out, and rounded to whole pixels
// as twips_to_pixels rounds.
int centred_start(int outer, int inner, double twips_per_pixel) {
  // For example 800 outer and 300 inner at 15 twips per pixel: (12000 - 4500) / 2 = 3750 twips,
  // which is pixel 250. An inner length above the outer one gives a negative start.
  return twips_to_pixels(
      (pixels_to_twips(outer, twips_per_pixel) - pixels_to_twips(inner, twips_per_pixel)) / 2,
      twips_per_pixel);
}

}  // namespace

void show_settings(SettingsDialog& dialog) {
  const Host& host = dialog.program.host;
  const Options& options = dialog.program.options;
  // Start-up opens the dialog only on a system that has one.
  dialog.view = &host.settings_dialog->create_settings_dialog(dialog);
  dialog.state = SettingsDialogState{};
  // Set before the fill below: set_check_value and set_scroll_value return at once while
  // dialog_open is false.
  dialog.state.open = true;

  SettingsDialogView& native = view(dialog);
  const Size screen = host.screen.screen_size();
  const Size outer = native.outer_size();
  native.move_to({centred_start(screen.w, outer.w, host.screen.twips_per_pixel_x()),
                  centred_start(screen.h, outer.h, host.screen.twips_per_pixel_y())});
  set_check_value(dialog, DialogControl::ignore_mouse_check,
                  kMouseModeSetting.held_or_default(options.mouse_mode));
  set_scroll_value(dialog, options.speed);
  // Modes 1 and 2 leave keep_desktop at its default of 1. Any other value but 0 selects neither
  // option, and an OK with nothing changed then keeps the mode as it was.
  if (options.background_mode == 1) {
    set_option_value(dialog, DialogControl::desktop_option, true);
    set_option_value(dialog, DialogControl::wipe_out_option, false);
  } else if (options.background_mode == 2) {
    set_option_value(dialog, DialogControl::wipe_out_option, true);
    set_option_value(dialog, DialogControl::desktop_option, false);
  } else if (options.background_mode == 0) {
    set_option_value(dialog, DialogControl::desktop_option, false);
    set_option_value(dialog, DialogControl::wipe_out_option, true);
    // The default is 1, so this counts as a change and keep_desktop_changed disables both option
    // buttons. wipe_out_option stays selected beneath, ready for when the box is ticked.
    set_check_value(dialog, DialogControl::keep_desktop_check, 0);
  }
  native.show_modeless();
}

std::string save_failed_message(const SaveResult& failure) {
  return fill_in(tr("The settings could not be saved.\n\n{place}\n{reason}\n\nPress OK to try "
                    "again, or Cancel to close\nthe settings without saving them."),
                 {{"place", failure.place}, {"reason", failure.reason}});
}

void close_settings(SettingsDialog& dialog, DialogAnswer answer) {
  if (!dialog_open(dialog)) return;
  Options& options = dialog.program.options;
  const SettingsDialogState& d = dialog.state;
  if (answer == DialogAnswer::ok) {
    // options refers to the program's live options, so a failed save has to put this copy back.
    const Options before = options;
    options.speed = d.speed;
    options.mouse_mode = d.ignore_mouse;
    // The unticked box outweighs the option buttons: keep_desktop 0 with wipe_out_option selected
    // stores 0, not 2.
    if (d.keep_desktop == 0) {
      options.background_mode = 0;
    } else if (d.desktop_option) {
      options.background_mode = 1;
    } else if (d.wipe_out_option) {
      options.background_mode = 2;
    }
    const SaveResult saved = save_options(options, dialog.program.host.settings);
    if (!saved) {
      options = before;
      view(dialog).tell_save_failed(save_failed_message(saved));
      // state.open and dialog.view still stand, so the next button press gets past dialog_open
      // again.
      return;
    }
  }
  SettingsDialogView& native = view(dialog);
  // The dialog counts as closed before native.close() runs, so a handler called from within it
  // returns at once. The pointer is dropped because the view is valid only until close(); the
  // local reference makes the last call.
  dialog.state.open = false;
  dialog.view = nullptr;
  native.close();
}

void user_presses_button(SettingsDialog& dialog, DialogControl button) {
  if (!dialog_open(dialog)) return;
  close_settings(dialog,
                 button == DialogControl::ok_button ? DialogAnswer::ok : DialogAnswer::cancel);
}

void user_closes_dialog(SettingsDialog& dialog) {
  close_settings(dialog, DialogAnswer::cancel);
}

// The background check box changed: the two background options can be chosen only while it
// is ticked.
void keep_desktop_changed(SettingsDialog& dialog) {
  if (!dialog_open(dialog)) return;
  // Only the enabled flags change: the selected option survives unticking and is in force again
  // once the box is ticked.
  const bool enable = dialog.state.keep_desktop != 0;
  set_enabled(dialog, DialogControl::desktop_option, enable);
  set_enabled(dialog, DialogControl::wipe_out_option, enable);
}

void mascot_timer_ticked(SettingsDialog& dialog) {
  if (!dialog_open(dialog)) return;
  // Both pictures start visible, so the first tick only hides mascot_1; from then on each tick
  // swaps the two.
  if (dialog.state.mascot_1_visible) {
    set_picture_visible(dialog, DialogControl::mascot_1, false);
    set_picture_visible(dialog, DialogControl::mascot_2, true);
  } else if (dialog.state.mascot_2_visible) {
    set_picture_visible(dialog, DialogControl::mascot_2, false);
    set_picture_visible(dialog, DialogControl::mascot_1, true);
  }
}

void set_check_value(SettingsDialog& dialog, DialogControl check_box, std::int16_t state) {
  if (!dialog_open(dialog) || !is_check_box(check_box)) return;
  std::int16_t& current = check_state(dialog, check_box);
  // Compared before the write, since current is a reference to the stored value. The new state is
  // stored and shown first because keep_desktop_changed reads it from dialog.state.
  const bool changed = current != state;
  current = state;
  view(dialog).show_check_state(check_box, state);
  if (changed && check_box == DialogControl::keep_desktop_check) keep_desktop_changed(dialog);
}

void set_scroll_value(SettingsDialog& dialog, int value) {
  if (!dialog_open(dialog)) return;
  const std::int16_t held = kSpeedSetting.nearest(value);
  dialog.state.speed = held;
  view(dialog).show_scroll_value(held);
}

void user_clicks_check(SettingsDialog& dialog, DialogControl check_box) {
  if (!dialog_open(dialog) || !is_check_box(check_box)) return;
  set_check_value(dialog, check_box, check_state(dialog, check_box) == 0 ? 1 : 0);
}

void user_clicks_option(SettingsDialog& dialog, DialogControl option_button) {
  if (!dialog_open(dialog) || !is_option_button(option_button)) return;
  const bool enabled = option_button == DialogControl::desktop_option
                           ? dialog.state.desktop_option_enabled
                           : dialog.state.wipe_out_option_enabled;
  // A click on a disabled button is dropped here, because set_option_value makes no such test.
  if (enabled) set_option_value(dialog, option_button, true);
}

void user_scrolls(SettingsDialog& dialog, ScrollMove move) {
  if (!dialog_open(dialog)) return;
  int delta = 0;
  switch (move) {
    case ScrollMove::line_left:
      delta = -kScrollLimits.small_change;
      break;
    case ScrollMove::line_right:
      delta = kScrollLimits.small_change;
      break;
    case ScrollMove::page_left:
      delta = -kScrollLimits.large_change;
      break;
    case ScrollMove::page_right:
      delta = kScrollLimits.large_change;
      break;
  }
  // The sum is an int, so a step past either end reaches set_scroll_value whole and is held at the
  // limit there.
  set_scroll_value(dialog, dialog.state.speed + delta);
}

void user_drags_thumb(SettingsDialog& dialog, int value) {
  set_scroll_value(dialog, value);
}

}  // namespace nagiroo
