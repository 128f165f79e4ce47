#include "settings_dialog/settings_dialog.h"

#include <algorithm>

#include "program/settings_store.h"

namespace nagiroo {

namespace {

SettingsDialogView& view(SettingsDialog& dialog) {
  return *dialog.view;
}

bool dialog_loaded(const SettingsDialog& dialog) {
  return !dialog.program.ended && dialog.state.loaded && dialog.view != nullptr;
}

std::int16_t& check_state(SettingsDialog& dialog, DialogControl check_box) {
  return check_box == DialogControl::Check1 ? dialog.state.check1 : dialog.state.check2;
}

bool is_check_box(DialogControl control) {
  return control == DialogControl::Check1 || control == DialogControl::Check2;
}

bool is_option_button(DialogControl control) {
  return control == DialogControl::Option1 || control == DialogControl::Option2;
}

// Option1 and Option2 share Frame3: selecting one clears the other.
void set_option_value(SettingsDialog& dialog, DialogControl option_button, bool selected) {
  SettingsDialogState& d = dialog.state;
  const bool first = option_button == DialogControl::Option1;
  (first ? d.option1 : d.option2) = selected;
  view(dialog).show_option_value(option_button, selected);
  if (selected) {
    const DialogControl other = first ? DialogControl::Option2 : DialogControl::Option1;
    bool& other_value = first ? d.option2 : d.option1;
    if (other_value) {
      other_value = false;
      view(dialog).show_option_value(other, false);
    }
  }
}

void set_enabled(SettingsDialog& dialog, DialogControl option_button, bool enabled) {
  (option_button == DialogControl::Option1 ? dialog.state.option1_enabled
                                           : dialog.state.option2_enabled) = enabled;
  view(dialog).set_enabled(option_button, enabled);
}

void set_picture_visible(SettingsDialog& dialog, DialogControl picture, bool visible) {
  (picture == DialogControl::Picture1 ? dialog.state.picture1_visible
                                      : dialog.state.picture2_visible) = visible;
  view(dialog).set_visible(picture, visible);
}

// The controls show a setting they cannot hold as the nearest value they can.
std::int16_t check_state_for_mouse_mode(std::int16_t mouse_mode) {
  return mouse_mode == 1 ? 1 : 0;
}

}  // namespace

void show_settings(SettingsDialog& dialog) {
  Host& host = dialog.program.host;
  const Module1& m = dialog.program.m;
  dialog.view = &dialog.host.load_frmSet(dialog);
  dialog.state = SettingsDialogState{};
  dialog.state.loaded = true;

  SettingsDialogView& native = view(dialog);
  native.set_position_twips((host.screen_width_twips() - native.outer_width_twips()) / 2,
                            (host.screen_height_twips() - native.outer_height_twips()) / 2);
  frmSet::set_check_value(dialog, DialogControl::Check1, check_state_for_mouse_mode(m.mouse_mode));
  frmSet::set_scroll_value(dialog, m.speed);
  if (m.shadow_mode == 1) {
    set_option_value(dialog, DialogControl::Option1, true);
    set_option_value(dialog, DialogControl::Option2, false);
  } else if (m.shadow_mode == 2) {
    set_option_value(dialog, DialogControl::Option2, true);
    set_option_value(dialog, DialogControl::Option1, false);
  } else if (m.shadow_mode == 0) {
    set_option_value(dialog, DialogControl::Option1, false);
    set_option_value(dialog, DialogControl::Option2, true);
    frmSet::set_check_value(dialog, DialogControl::Check2, 0);
  }
  native.show_modeless();
}

void close_settings(SettingsDialog& dialog, std::int16_t index) {
  if (!dialog_loaded(dialog)) return;
  Module1& m = dialog.program.m;
  const SettingsDialogState& d = dialog.state;
  if (index == 1) {
    m.speed = d.hscroll2;
    m.mouse_mode = d.check1;
    if (d.check2 == 0) {
      m.shadow_mode = 0;
    } else if (d.option1) {
      m.shadow_mode = 1;
    } else if (d.option2) {
      m.shadow_mode = 2;
    }
    save_options(m, dialog.program.host.settings_store());
  }
  SettingsDialogView& native = view(dialog);
  dialog.state.loaded = false;
  dialog.view = nullptr;
  native.unload();
}

namespace frmSet {

void Command_Click(SettingsDialog& dialog, std::int16_t Index) {
  if (dialog_loaded(dialog)) close_settings(dialog, Index);
}

void Check2_Click(SettingsDialog& dialog) {
  if (!dialog_loaded(dialog)) return;
  const bool enable = dialog.state.check2 != 0;
  set_enabled(dialog, DialogControl::Option1, enable);
  set_enabled(dialog, DialogControl::Option2, enable);
}

void Timer1_Timer(SettingsDialog& dialog) {
  if (!dialog_loaded(dialog)) return;
  if (dialog.state.picture1_visible) {
    set_picture_visible(dialog, DialogControl::Picture1, false);
    set_picture_visible(dialog, DialogControl::Picture2, true);
  } else if (dialog.state.picture2_visible) {
    set_picture_visible(dialog, DialogControl::Picture2, false);
    set_picture_visible(dialog, DialogControl::Picture1, true);
  }
}

void set_check_value(SettingsDialog& dialog, DialogControl check_box, std::int16_t state) {
  if (!dialog_loaded(dialog) || !is_check_box(check_box)) return;
  std::int16_t& current = check_state(dialog, check_box);
  const bool changed = current != state;
  current = state;
  view(dialog).show_check_state(check_box, state);
  if (changed && check_box == DialogControl::Check2) Check2_Click(dialog);
}

void set_scroll_value(SettingsDialog& dialog, int value) {
  if (!dialog_loaded(dialog)) return;
  const auto held =
      static_cast<std::int16_t>(std::clamp<int>(value, kScrollLimits.min, kScrollLimits.max));
  dialog.state.hscroll2 = held;
  view(dialog).show_scroll_value(held);
}

void user_clicks_check(SettingsDialog& dialog, DialogControl check_box) {
  if (!dialog_loaded(dialog) || !is_check_box(check_box)) return;
  set_check_value(dialog, check_box, check_state(dialog, check_box) == 0 ? 1 : 0);
}

void user_clicks_option(SettingsDialog& dialog, DialogControl option_button) {
  if (!dialog_loaded(dialog) || !is_option_button(option_button)) return;
  const bool enabled = option_button == DialogControl::Option1 ? dialog.state.option1_enabled
                                                               : dialog.state.option2_enabled;
  if (enabled) set_option_value(dialog, option_button, true);
}

void user_scrolls(SettingsDialog& dialog, ScrollMove move) {
  if (!dialog_loaded(dialog)) return;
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
  set_scroll_value(dialog, dialog.state.hscroll2 + delta);
}

void user_drags_thumb(SettingsDialog& dialog, int value) {
  set_scroll_value(dialog, value);
}

}  // namespace frmSet

}  // namespace nagiroo
