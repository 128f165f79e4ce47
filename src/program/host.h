// What the program needs from a window system: a set of parts, each an interface of a few
// operations. Five every system has; the others a system has or lacks, and a front end leaves
// out (null) what its system lacks, so that the program does without it instead of calling an
// operation that does nothing. The program reaches the platform in no other way.
//
// How a front end drives the program
// ----------------------------------
// Steps 2, 3 and 6 are run_program (startup/run_program.h): a front end hands it its Host and
// its events (FrontEndEvents), and serves the events of steps 4 and 5.
// 1. Implement the parts the system has and assemble a `Host` of them; where it has a settings
//    dialog, its SettingsDialogHost builds the native controls from `kDialogControls`
//    (settings_dialog/dialog_controls.h).
// 2. Make one `Program{host, sheets, random}` (program/program.h), with the sprite sheets (on
//    Linux `load_embedded_sprite_sheets()`, on Windows from the resources) and a `ClockRandom`
//    (seeded from $NAGIROO_SEED instead, for tests), and one `SettingsDialog{program}`. The
//    Program asks the saver window for its `screen()` and `image()` once, when it is made.
// 3. Call `start_up(program, dialog)` (startup/start_up.h). It sets up one mode and returns;
//    it never waits. It may call `end_program()` itself (another copy is running; a preview's
//    host window does not exist).
// 4. Run the event loop, delivering, one at a time:
//    - the saver window's, from its `create()` on: each tick of its timer (50 ms from
//      its creation, then the interval given to `set_tick_interval`; a tick that comes late is
//      not made up, and only one waits) -> `saver_timer_ticked`;
//      a mouse click on the window -> `saver_clicked`; a key going down -> `saver_key_pressed`
//      (saver/saver.h). Keep delivering them while the password check runs. Clicks and keys
//      on a MonitorWindow go to the same two handlers.
//    - in the full-screen run, within a second of a monitor being added, removed or changed:
//      `monitors_changed` (saver/saver.h); calling it when nothing changed does nothing.
//    - the settings dialog's, from `create_settings_dialog()` until its view's `close()`: a
//      push button -> `user_presses_button`; a check box -> `user_clicks_check`; an option
//      button -> `user_clicks_option`; the speed bar's arrows and trough -> `user_scrolls`, its
//      thumb -> `user_drags_thumb`; every 150 ms -> `mascot_timer_ticked`. The shared code
//      decides every state and pushes it back through the view.
// 5. The loop ends when `end_program()` was called (or `program.ended` is set), when no window
//    is left (the dialog closed and the saver window never created: at once after /A, a
//    refused start or an unknown switch), or when the saver window went away with its host
//    window (preview).
// 6. On every way out, also when the OS closes the window, on a signal or when a call into the
//    program throws, call `shutdown(program)`: it releases the cursor confinement if the
//    program still holds it, and stops every later handler. Then exit (non-zero after an
//    error).
//
// Units: every size and place is in pixels. Where the scene record keeps twips (the saver
// window's place, the preview's size), the program converts with the screen's
// twips_per_pixel_x() and twips_per_pixel_y().
#pragma once

#include <vector>

#include "program/monitors.h"
#include "program/pointer.h"
#include "program/saver_window.h"
#include "program/session.h"
#include "program/settings_store.h"

namespace nagiroo {

class SettingsDialogHost;  // settings_dialog/settings_dialog.h

struct Host {
  // Every system has these.
  ScreenGeometry& screen;
  SaverWindow& saver_window;
  PointerPosition& pointer;
  SettingsStore& settings;  // where the three settings persist for this user
  ProgramEnd& end;

  // Null where the system lacks it.
  WindowVisibility* visibility = nullptr;
  WindowPlacement* placement = nullptr;
  KeyboardFocus* keyboard_focus = nullptr;
  FocusHolder* focus_holder = nullptr;
  PointerShape* pointer_shape = nullptr;
  PointerConfinement* confinement = nullptr;
  CaretPosition* caret = nullptr;
  // Without a list, the one monitor is the screen; without windows, only it is covered.
  MonitorList* monitor_list = nullptr;
  MonitorWindows* monitor_windows = nullptr;
  // Without these there is no preview: start-up ends the program.
  PreviewHosting* preview = nullptr;
  WindowEmbedding* embedding = nullptr;
  InstanceClaim* instance_claim = nullptr;
  ScreenSaverPassword* password = nullptr;
  SettingsDialogHost* settings_dialog = nullptr;
};

// The saver window's operations as the program asks for them: each done by the part that does
// it, and skipped on a system that lacks that part (where the system does it itself, or where
// it means nothing).
void show_saver_window(const Host& host);
void hide_saver_window(const Host& host);
void show_saver_window_on_top(const Host& host);
void resize_saver_window(const Host& host, Size size);
void move_saver_window(const Host& host, Point top_left);
void focus_saver_window(const Host& host);
void place_focus_holder(const Host& host, const Rect& area);
void set_saver_pointer(const Host& host, MousePointer pointer);
// Where the caret is: (0, 0) on a system without one.
Point caret_position(const Host& host);
// The monitors to cover: the system's list, or the screen alone where it has none.
std::vector<Monitor> host_monitors(const Host& host);

}  // namespace nagiroo
