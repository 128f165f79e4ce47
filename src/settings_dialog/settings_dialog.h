// The settings dialog frmSet: its state, the view a front end implements, and its handlers.
//
// The state here is what the dialog's controls hold; the shared code decides every change
// (including the forms run-time rules: a check box set from code raises its Click when its state
// changes, a scroll bar holds only kScrollLimits, selecting an option button clears the other
// of its frame) and pushes the result to the view.
#pragma once

#include <cstdint>

#include "program/program.h"
#include "settings_dialog/dialog_controls.h"

namespace nagiroo {

// The native dialog, as a front end builds it from kDialogControls. Calls only show what the
// shared state already holds; they must not raise any handler of their own.
class SettingsDialogView {
 public:
  virtual ~SettingsDialogView() = default;
  // The dialog's outer size (border and title bar included), twips.
  virtual double outer_width_twips() = 0;
  virtual double outer_height_twips() = 0;
  virtual void set_position_twips(double left, double top) = 0;
  virtual void show_check_state(DialogControl check_box, std::int16_t state) = 0;
  virtual void show_option_value(DialogControl option_button, bool selected) = 0;
  virtual void show_scroll_value(std::int16_t value) = 0;  // HScroll2
  virtual void set_enabled(DialogControl control, bool enabled) = 0;
  virtual void set_visible(DialogControl control, bool visible) = 0;
  // Shows the dialog modeless, with no owner; the focus starts on the control of tab index 0.
  virtual void show_modeless() = 0;
  // Destroys the dialog and stops its timer. With no other form loaded the program then ends.
  virtual void unload() = 0;
};

// What frmSet's controls hold while it is loaded.
struct SettingsDialogState {
  bool loaded = false;
  std::int16_t check1 = 1;  // Check1.Value
  std::int16_t check2 = 1;  // Check2.Value
  bool option1 = false;     // Option1.Value
  bool option2 = false;
  bool option1_enabled = true;
  bool option2_enabled = true;
  std::int16_t hscroll2 = kScrollLimits.min;  // HScroll2.Value
  bool picture1_visible = true;
  bool picture2_visible = true;
};

enum class ScrollMove { line_left, line_right, page_left, page_right };

class SettingsDialogHost;

// The dialog's part of one run: what its controls hold, and its view while it is loaded.
struct SettingsDialog {
  SettingsDialog(Program& program_, SettingsDialogHost& host_) : program(program_), host(host_) {}
  SettingsDialog(const SettingsDialog&) = delete;
  SettingsDialog& operator=(const SettingsDialog&) = delete;

  Program& program;
  SettingsDialogHost& host;
  SettingsDialogState state;
  SettingsDialogView* view = nullptr;  // while frmSet is loaded
};

// What a front end does for the dialog: it builds the native one.
class SettingsDialogHost {
 public:
  virtual ~SettingsDialogHost() = default;
  // Creates the dialog hidden from kDialogControls with their initial values; its Timer1
  // starts, and the user's input goes to `dialog`. The view stays valid until its unload().
  virtual SettingsDialogView& load_frmSet(SettingsDialog& dialog) = 0;
};

// Loads, fills, centres and shows the dialog; returns without waiting for it.
void show_settings(SettingsDialog& dialog);
// index 1 (OK) stores the controls' values and saves them; every index unloads the dialog.
void close_settings(SettingsDialog& dialog, std::int16_t index);

namespace frmSet {

// The event handlers, by their design names.
void Command_Click(SettingsDialog& dialog, std::int16_t Index);
void Check2_Click(SettingsDialog& dialog);
void Timer1_Timer(SettingsDialog& dialog);

// A user's input, as the front end reports it.
void user_clicks_check(SettingsDialog& dialog, DialogControl check_box);  // Check1 or Check2
void user_clicks_option(SettingsDialog& dialog, DialogControl option_button);
void user_scrolls(SettingsDialog& dialog, ScrollMove move);
void user_drags_thumb(SettingsDialog& dialog, int value);

// Setting a check box's value from code: shows it, and raises its Click if the state changed.
void set_check_value(SettingsDialog& dialog, DialogControl check_box, std::int16_t state);
// HScroll2.Value = value, held within kScrollLimits.
void set_scroll_value(SettingsDialog& dialog, int value);

}  // namespace frmSet

}  // namespace nagiroo
