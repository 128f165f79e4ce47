// The settings dialog: its state, the view a front end implements, and its handlers.
//
// The state here is what the dialog's controls hold; the shared code decides every change
// (including how the controls behave: a check box set from code runs what a click on it runs
// when its state changes, the speed bar holds only kScrollLimits, selecting an option button
// clears the other of its frame) and pushes the result to the view.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "program/program.h"
#include "program/settings_store.h"
#include "settings_dialog/dialog_controls.h"

namespace nagiroo {

// The native dialog, as a front end builds it from kDialogControls. Calls only show what the
// shared state already holds; they must not raise any handler of their own.
class SettingsDialogView {
 public:
  virtual ~SettingsDialogView() = default;
  // The dialog's outer size (border and title bar included), pixels.
  virtual Size outer_size() = 0;
  // Moves the dialog's outer top-left corner to `top_left` on the screen, pixels.
  virtual void move_to(Point top_left) = 0;
  virtual void show_check_state(DialogControl check_box, std::int16_t state) = 0;
  virtual void show_option_value(DialogControl option_button, bool selected) = 0;
  virtual void show_scroll_value(std::int16_t value) = 0;  // speed_bar
  virtual void set_enabled(DialogControl control, bool enabled) = 0;
  virtual void set_visible(DialogControl control, bool visible) = 0;
  // Shows the dialog modeless, with no owner; the focus starts on the control of tab index 0.
  virtual void show_modeless() = 0;
  // Takes the dialog off the screen for good and stops its timer. With no other window left
  // the program then ends.
  virtual void close() = 0;
  // Tells the user, in a message over the dialog, that the settings were not saved: the
  // message's text, which names the file or key and the reason. Returns once it is closed.
  virtual void tell_save_failed(const std::string& message) = 0;
};

// The message of a failed save, as the dialog shows it.
std::string save_failed_message(const SaveResult& failure);
// The message's title, English: show it through tr().
inline constexpr const char* kSaveFailedTitle = tr_noop("Nagiroo: settings not saved");

// What the dialog's controls hold while it is open.
struct SettingsDialogState {
  bool open = false;
  std::int16_t ignore_mouse = 1;  // ignore_mouse_check: 1 ticked
  std::int16_t keep_desktop = 1;  // keep_desktop_check: 1 ticked
  bool desktop_option = false;
  bool wipe_out_option = false;
  bool desktop_option_enabled = true;
  bool wipe_out_option_enabled = true;
  std::int16_t speed = kScrollLimits.min;  // speed_bar
  bool mascot_1_visible = true;
  bool mascot_2_visible = true;
};

enum class ScrollMove { line_left, line_right, page_left, page_right };

class SettingsDialogHost;

// The dialog's part of one run: what its controls hold, and its view while it is open.
struct SettingsDialog {
  explicit SettingsDialog(Program& program_) : program(program_) {}
  SettingsDialog(const SettingsDialog&) = delete;
  SettingsDialog& operator=(const SettingsDialog&) = delete;

  Program& program;  // its host's settings_dialog builds the native dialog
  SettingsDialogState state;
  SettingsDialogView* view = nullptr;  // while the dialog is open
};

// What a front end does for the dialog: it builds the native one.
class SettingsDialogHost {
 public:
  virtual ~SettingsDialogHost() = default;
  // Serves the window system's pending events once, then returns: before the dialog opens.
  virtual void serve_pending_events() = 0;
  // Creates the dialog hidden from kDialogControls with their initial values; its mascot
  // timer starts, and the user's input goes to `dialog`. The view stays valid until its
  // close().
  virtual SettingsDialogView& create_settings_dialog(SettingsDialog& dialog) = 0;
};

enum class DialogAnswer { cancel, ok };

// Loads, fills, centres and shows the dialog; returns without waiting for it.
void show_settings(SettingsDialog& dialog);
// OK stores the controls' values and saves them; either answer closes the dialog, except a
// save that fails: then the user is told where and why, the values stay as they were, and the
// dialog stays open for another OK or a CANCEL.
void close_settings(SettingsDialog& dialog, DialogAnswer answer);

// A user's input, as the front end reports it. A push button: OK or CANCEL.
void user_presses_button(SettingsDialog& dialog, DialogControl button);
// The window manager's close (the title bar's close box, Alt+F4) or Escape: as CANCEL.
void user_closes_dialog(SettingsDialog& dialog);
void user_clicks_check(SettingsDialog& dialog, DialogControl check_box);
void user_clicks_option(SettingsDialog& dialog, DialogControl option_button);
void user_scrolls(SettingsDialog& dialog, ScrollMove move);
void user_drags_thumb(SettingsDialog& dialog, int value);

// Every 150 ms while the dialog is open: the mascot waves.
void mascot_timer_ticked(SettingsDialog& dialog);

// Setting a check box's value from code: shows it, and when the state changed, runs what a
// click on it runs.
void set_check_value(SettingsDialog& dialog, DialogControl check_box, std::int16_t state);
// The speed bar's value, held within kScrollLimits.
void set_scroll_value(SettingsDialog& dialog, int value);

}  // namespace nagiroo
