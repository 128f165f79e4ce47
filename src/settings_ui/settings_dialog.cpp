/*
 * Runs the settings dialog as plain state in program.dialog, with a view that is told about each
 * change. show_settings loads the view, resets the state and fills the controls from program.m.
 * The user_* functions then turn clicks and scrolling into state changes, mostly through the same
 * setters that did the filling. Nothing reaches program.m until close_settings runs with index 1,
 * which copies the state back and saves it. The frmSet handlers do nothing unless the dialog is
 * loaded, so an event that comes after closing has no effect.
 */
#include "settings_ui/settings_dialog.h"

#include <algorithm>

#include "app/program.h"
#include "engine/settings_store.h"

namespace nagiroo {

namespace {

// Dereferences without a test, so a caller must have passed dialog_loaded or have just set
// dialog_view.
SettingsDialogView& view(Program& program) {
  return *program.dialog_view;
}

bool dialog_loaded(const Program& program) {
  return !program.ended && program.dialog.loaded && program.dialog_view != nullptr;
}

// Anything but Check1 lands on check2, so callers test is_check_box first.
std::int16_t& check_state(Program& program, DialogControl check_box) {
  return check_box == DialogControl::Check1 ? program.dialog.check1 : program.dialog.check2;
}

bool is_check_box(DialogControl control) {
  return control == DialogControl::Check1 || control == DialogControl::Check2;
}

bool is_option_button(DialogControl control) {
  return control == DialogControl::Option1 || control == DialogControl::Option2;
}

// Option1 and Option2 share Frame3: selecting one clears the other.
void set_option_value(Program& program, DialogControl option_button, bool selected) {
  SettingsDialogState& d = program.dialog;
  const bool first = option_button == DialogControl::Option1;
  (first ? d.option1 : d.option2) = selected;
  view(program).show_option_value(option_button, selected);
  // Clearing a button leaves the other alone, so both can be off; selecting one is what keeps both
  // from being on.
  if (selected) {
    const DialogControl other = first ? DialogControl::Option2 : DialogControl::Option1;
    bool& other_value = first ? d.option2 : d.option1;
    if (other_value) {
      other_value = false;
      view(program).show_option_value(other, false);
    }
  }
}

void set_enabled(Program& program, DialogControl option_button, bool enabled) {
  (option_button == DialogControl::Option1 ? program.dialog.option1_enabled
                                           : program.dialog.option2_enabled) = enabled;
  view(program).set_enabled(option_button, enabled);
}

void set_picture_visible(Program& program, DialogControl picture, bool visible) {
  (picture == DialogControl::Picture1 ? program.dialog.picture1_visible
                                      : program.dialog.picture2_visible) = visible;
  view(program).set_visible(picture, visible);
}

// The controls show a setting they cannot hold as the nearest value they can.
std::int16_t check_state_for_mouse_mode(std::int16_t mouse_mode) {
  // A mouse_mode of 2, for example, shows as unchecked, and closing with index 1 then stores 0 in
  // its place.
  return mouse_mode == 1 ? 1 : 0;
}

}  // namespace

void show_settings(Program& program) {
  Host& host = program.host;
  const Module1& m = program.m;
  program.dialog_view = &host.load_frmSet();
  // The fresh state comes before loaded is set, and both come before the controls are filled: the
  // frmSet setters return early while the dialog is not loaded.
  program.dialog = SettingsDialogState{};
  program.dialog.loaded = true;

  SettingsDialogView& dialog = view(program);
  // Half the leftover space goes on each side: a dialog 4800 wide on a screen of 12000 starts at
  // 3600.
  dialog.set_position_twips((host.screen_width_twips() - dialog.outer_width_twips()) / 2,
                            (host.screen_height_twips() - dialog.outer_height_twips()) / 2);
  frmSet::set_check_value(program, DialogControl::Check1, check_state_for_mouse_mode(m.mouse_mode));
  frmSet::set_scroll_value(program, m.speed);
  // Modes 1 and 2 leave Check2 as the fresh state has it. A mode other than 0, 1 or 2 matches no
  // branch, so the option buttons keep their initial values too.
  if (m.shadow_mode == 1) {
    set_option_value(program, DialogControl::Option1, true);
    set_option_value(program, DialogControl::Option2, false);
  } else if (m.shadow_mode == 2) {
    set_option_value(program, DialogControl::Option2, true);
    set_option_value(program, DialogControl::Option1, false);
  } else if (m.shadow_mode == 0) {
    set_option_value(program, DialogControl::Option1, false);
    // Option2 is selected even though the mode is off, so that checking Check2 again and closing
    // with index 1 gives mode 2.
    set_option_value(program, DialogControl::Option2, true);
    // If this changes Check2, set_check_value runs Check2_Click, which disables both option
    // buttons.
    frmSet::set_check_value(program, DialogControl::Check2, 0);
  }
  dialog.show_modeless();
}

// Index 1 stores and saves the settings; any other index closes the dialog and drops the changes.
void close_settings(Program& program, std::int16_t index) {
  if (!dialog_loaded(program)) return;
  Module1& m = program.m;
  const SettingsDialogState& d = program.dialog;
  if (index == 1) {
    m.speed = d.hscroll2;
    m.mouse_mode = d.check1;
    // Check2 is tested first because an option button stays selected while disabled. With Check2
    // on and neither option selected, shadow_mode keeps its old value.
    if (d.check2 == 0) {
      m.shadow_mode = 0;
    } else if (d.option1) {
      m.shadow_mode = 1;
    } else if (d.option2) {
      m.shadow_mode = 2;
    }
    save_options(m, program.host.settings_store());
  }
  // The reference is taken before dialog_view is cleared, since view() reads that pointer. The
  // state is marked as not loaded before unload, so a handler that runs during unload returns at
  // once.
  SettingsDialogView& dialog = view(program);
  program.dialog.loaded = false;
  program.dialog_view = nullptr;
  dialog.unload();
}

namespace frmSet {

void Command_Click(Program& program, std::int16_t Index) {
  if (dialog_loaded(program)) close_settings(program, Index);
}

// Changes only whether the option buttons are enabled; their selection survives Check2 being
// turned off and on.
void Check2_Click(Program& program) {
  if (!dialog_loaded(program)) return;
  const bool enable = program.dialog.check2 != 0;
  set_enabled(program, DialogControl::Option1, enable);
  set_enabled(program, DialogControl::Option2, enable);
}

// Each tick swaps the two pictures, hiding one before showing the other. If neither is visible,
// nothing changes.
void Timer1_Timer(Program& program) {
  if (!dialog_loaded(program)) return;
  if (program.dialog.picture1_visible) {
    set_picture_visible(program, DialogControl::Picture1, false);
    set_picture_visible(program, DialogControl::Picture2, true);
  } else if (program.dialog.picture2_visible) {
    set_picture_visible(program, DialogControl::Picture2, false);
    set_picture_visible(program, DialogControl::Picture1, true);
  }
}

void set_check_value(Program& program, DialogControl check_box, std::int16_t state) {
  if (!dialog_loaded(program) || !is_check_box(check_box)) return;
  std::int16_t& current = check_state(program, check_box);
  // Compared before the state is overwritten. The new state must be stored before Check2_Click
  // runs, because that handler reads check2 from it.
  const bool changed = current != state;
  current = state;
  view(program).show_check_state(check_box, state);
  if (changed && check_box == DialogControl::Check2) Check2_Click(program);
}

void set_scroll_value(Program& program, int value) {
  if (!dialog_loaded(program)) return;
  // Clamping happens on the int, before the narrowing, so a value far out of range stops at a
  // limit instead of wrapping in 16 bits.
  const auto held =
      static_cast<std::int16_t>(std::clamp<int>(value, kScrollLimits.min, kScrollLimits.max));
  program.dialog.hscroll2 = held;
  view(program).show_scroll_value(held);
}

void user_clicks_check(Program& program, DialogControl check_box) {
  if (!dialog_loaded(program) || !is_check_box(check_box)) return;
  // Any nonzero state counts as checked and goes to 0.
  set_check_value(program, check_box, check_state(program, check_box) == 0 ? 1 : 0);
}

void user_clicks_option(Program& program, DialogControl option_button) {
  if (!dialog_loaded(program) || !is_option_button(option_button)) return;
  const bool enabled = option_button == DialogControl::Option1 ? program.dialog.option1_enabled
                                                               : program.dialog.option2_enabled;
  // Clicking the button that is already selected keeps it selected; a click can't clear it.
  if (enabled) set_option_value(program, option_button, true);
}

void user_scrolls(Program& program, ScrollMove move) {
  if (!dialog_loaded(program)) return;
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
  // The sum is computed as an int and may pass an end of the range; set_scroll_value brings it
  // back to the limit.
  set_scroll_value(program, program.dialog.hscroll2 + delta);
}

void user_drags_thumb(Program& program, int value) {
  set_scroll_value(program, value);
}

}  // namespace frmSet

}  // namespace nagiroo
