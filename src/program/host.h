// What the program needs from a window system, as one interface. Each front end (Win32, X11,
// the headless renderer, the tests' fake) implements it; the program reaches the platform in
// no other way. The settings dialog adds its own part, SettingsDialogHost
// (settings_dialog/settings_dialog.h).
//
// How a front end drives the program
// ----------------------------------
// Steps 2, 3 and 6 are run_program (startup/run_program.h): a front end hands it its Host, its
// SettingsDialogHost and its events (FrontEndEvents), and serves the events of steps 4 and 5.
// 1. Implement `Host` and `SettingsDialogHost`; the dialog's view builds its native controls
//    from `kDialogControls` (settings_dialog/dialog_controls.h).
// 2. Make one `Program{host, sheets, random}` (program/program.h), with the sprite sheets (on
//    Linux `load_embedded_sprite_sheets()`, on Windows from the resources) and a `ClockRandom`
//    (seeded from $NAGIROO_SEED instead, for tests), and one `SettingsDialog{program, host}`. The
//    Program asks for `screen()` and `window()` once, when it is made.
// 3. Call `start_up(program, dialog)` (startup/start_up.h). It sets up one mode and returns;
//    it never waits. It may call `end_program()` itself (another copy is running; a preview's
//    host window does not exist).
// 4. Run the event loop, delivering, one at a time:
//    - the saver window's, from `create_saver_window()` on: each tick of its timer (50 ms from
//      its creation, then the interval given to `set_tick_interval`; a tick that comes late is
//      not made up, and only one waits) -> `saver_timer_ticked`;
//      a mouse click on the window -> `saver_clicked`; a key going down -> `saver_key_pressed`
//      (saver/saver.h). Keep delivering them while `verify_password()` runs. Clicks and keys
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
// window's place, the preview's size), the program converts with the host's
// twips_per_pixel_x() and twips_per_pixel_y().
//
// An operation only some systems have (the caret, the screen-saver password, the focus holder)
// has a default here that stands for the system without it, so a front end overrides only
// what its system does.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/frame_pipeline.h"
#include "engine/scene_record.h"
#include "engine/surface.h"
#include "program/settings_store.h"
#include "program/units.h"

namespace nagiroo {

inline constexpr std::string_view kSaverCaption = "SAVER Screen";  // the saver window's title
// The saver window's tick interval from its creation until set_tick_interval, ms.
inline constexpr std::int16_t kSaverTimerFirstInterval = 50;

// A monitor the full-screen saver covers. Screen coordinates have their origin at the primary
// monitor's top-left corner, so a monitor left of or above it lies at negative coordinates.
struct Monitor {
  Rect area;             // in screen pixels
  int scale = 1;         // screen pixels per pixel of the bear, from the monitor's density
  std::uint64_t id = 0;  // the front end's own name for it; 0 when it has none
  friend bool operator==(const Monitor&, const Monitor&) = default;
};

// The scale a density asks for: dots per inch / 96, halves rounded up, from 1 to 8; 1 when the
// density is unknown (0 or less).
int scale_for_dpi(double dots_per_inch);

// The window over one monitor other than the primary (whose window is the saver window):
// borderless, untitled and hidden until shown; it shows no pointer and hands its clicks and
// key presses to the saver window's handlers. Destroying it closes the window.
class MonitorWindow {
 public:
  virtual ~MonitorWindow() = default;
  // Shown above every window that is not itself always on top.
  virtual void show_on_top() = 0;
  // The screen's pixels inside the monitor's area, for its backdrop.
  virtual ScreenCapture& screen() = 0;
  // The window's persistent image: each frame is copied in and the window repainted.
  virtual FrameSink& image() = 0;
};

// The pointer over the saver window.
enum class MousePointer { arrow, invisible };

class Host {
 public:
  virtual ~Host() = default;

  // --- Start-up ---
  // The one-copy guard: a claim that only this program makes and at most one process holds,
  // taken and tested in one step, and given up when the process ends. Takes it for this
  // process; false when another copy (its saver or its settings dialog) holds it.
  virtual bool claim_single_instance() = 0;
  // Whether another copy holds the claim, without taking it.
  virtual bool other_instance_running() = 0;
  // The screen the saver covers, in pixels: the primary monitor (in a run inside a window it
  // was given, that window).
  virtual Size screen_size() = 0;
  // The twips (1/1440 inch) a pixel measures across and down: the program converts by them
  // where the scene record keeps twips. 15 by default, as on a 96 dpi screen.
  virtual double twips_per_pixel_x() { return kTwipsPerPixelAt96Dpi; }
  virtual double twips_per_pixel_y() { return kTwipsPerPixelAt96Dpi; }
  // The outer bounds of `window` in screen pixels. False, with `rect` untouched, when
  // `window` names no window.
  virtual bool window_bounds(std::int32_t window, Rect& rect) = 0;
  // Lets the user change the screen-saver password in the system's own dialog, owned by
  // `owner`; returns when the user closes it. By default nothing: a system without a
  // screen-saver password of its own (a locker keeps it) has none to change.
  virtual void change_password(std::int32_t /*owner*/) {}
  // Serves the window system's pending events once, then returns.
  virtual void serve_pending_events() = 0;
  // Ends the program: every window goes, no further handler runs. May return; the caller
  // returns at once.
  virtual void end_program() = 0;
  // Where the three settings persist for this user.
  virtual SettingsStore& settings_store() = 0;

  // --- The cursor and the caret (screen pixels) ---
  // Keeps the pointer inside `rect` until release_cursor().
  virtual void confine_cursor(const Rect& rect) = 0;
  virtual void release_cursor() = 0;
  virtual void set_cursor_position(std::int32_t x, std::int32_t y) = 0;
  // Where the text caret and the pointer are now; the watch compares them tick by tick. By
  // default the caret stays at (0, 0): a system without a system-wide caret.
  virtual Point caret_position() { return {0, 0}; }
  virtual Point cursor_position() = 0;

  // --- The saver window (pixels) ---
  // Creates the saver window hidden, titled "SAVER Screen", its timer ticking every 50 ms.
  // Creating it again does nothing.
  virtual void create_saver_window() = 0;
  // Makes the saver window a child of the window `parent` (the preview's host), placed from
  // its top-left corner.
  virtual void embed_saver_window(std::int32_t parent) = 0;
  // The saver window's width and height.
  virtual void resize_saver_window(Size size) = 0;
  // Moves the saver window's top-left corner to `top_left`: on the screen, or in the preview
  // inside its host window.
  virtual void move_saver_window(Point top_left) = 0;
  // Places the focus holder, a small child of the saver window that takes the keys, at `area`
  // from the window's top-left corner. By default nothing: a system whose saver window takes
  // the keys itself has none.
  virtual void place_focus_holder(const Rect& /*area*/) {}
  virtual void show_saver_window() = 0;  // not modal
  virtual void hide_saver_window() = 0;
  virtual void set_saver_pointer(MousePointer pointer) = 0;
  // From now on the keys go to the saver window (its focus holder).
  virtual void focus_saver_window() = 0;
  virtual void set_tick_interval(std::int16_t milliseconds) = 0;
  // Shows the saver window above every window that is not itself always on top, without
  // taking the focus from where it is.
  virtual void show_saver_window_on_top() = 0;
  // The screen's pixels from the primary monitor's top-left corner on, for the backdrop and
  // the preview.
  virtual ScreenCapture& screen() = 0;
  // The saver window's persistent image: each frame is copied in and the window repainted.
  virtual FrameSink& window() = 0;
  // The preview: `picture` becomes the window's persistent image at its top-left corner and
  // is shown. The window itself is shown by show_saver_window().
  virtual void present_still_picture(const Surface& picture) = 0;
  // Asks the system's screen-saver password service whether the saver may end; returns when
  // the check is over. True lets the saver end, as it always does by default: a system
  // without a screen-saver password (a locker keeps it) has nothing to check.
  virtual bool verify_password() { return true; }

  // --- Several monitors ---
  // The monitors to cover, the primary first, then in the order the system lists them; never
  // empty (a front end that knows of none answers the screen the saver window covers). The
  // saver window covers the first. Asking again after a change gives the new list.
  virtual std::vector<Monitor> monitors() = 0;
  // A window over `monitor`, hidden. Only in the full-screen run.
  virtual std::unique_ptr<MonitorWindow> open_monitor_window(const Monitor& monitor) = 0;
};

}  // namespace nagiroo
