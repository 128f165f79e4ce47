// The forms run time and the operating-system services the program relies on, as one
// interface. Each front end (Win32, X11, tests) implements it; the program never calls the
// platform in any other way.
//
// How a front end drives the program
// ----------------------------------
// 1. Implement `Host` and, for the settings dialog, `SettingsDialogView`
//    (settings_ui/settings_dialog.h), which builds its native controls from `kDialogControls`
//    (settings_ui/dialog_controls.h).
// 2. Make one `Program{host, sheets, random}` (app/program.h): the sprite sheets (on Linux
//    `load_embedded_sprite_sheets()`, on Windows from the resources) and a `ClockRandom`.
//    The Program asks for `screen()` and `window()` once, when it is made.
// 3. Call `Main(program)` (app/main_entry.h). It sets up one mode and returns; it never waits.
//    It may call `end_program()` itself (another copy is running; a preview's host window
//    does not exist).
// 4. Run the event loop, delivering, one at a time:
//    - Form1, from `load_form1()` on: each tick of its timer (50 ms from loading, then the
//      interval given to `set_timer1_interval`) -> `Form1::Timer1_Timer`; a mouse click on the
//      window -> `Form1::Form_Click`; a key going down (the focus sits on `picfocus`) ->
//      `Form1::picfocus_KeyDown`. Keep delivering them while `verify_password()` runs.
//    - frmSet, from `load_frmSet()` until `SettingsDialogView::unload()`: a push button ->
//      `frmSet::Command_Click(index)` (0 "CANCEL", 1 "Ｏ    Ｋ"); a click on Check1 or Check2 ->
//      `frmSet::user_clicks_check`; on Option1 or Option2 -> `frmSet::user_clicks_option`; the
//      scroll bar's arrows and trough -> `frmSet::user_scrolls`, its thumb ->
//      `frmSet::user_drags_thumb`; every 150 ms -> `frmSet::Timer1_Timer`. The shared code
//      decides every state and pushes it back through the view.
// 5. The loop ends when `end_program()` was called (or `program.ended` is set), when no form is
//    loaded (frmSet unloaded and Form1 never loaded; at once after /A, a refused start or an
//    unknown switch), or when Form1 went away with its host window (preview).
// 6. On every way out, also when the OS closes the window, on a signal or when a call into the
//    program throws, call `shutdown(program)`: it releases the cursor confinement if the
//    program still holds it, and stops every later handler. Then exit (non-zero after an
//    error).
//
// Units: forms are placed in twips; Form1's controls in pixels; screen points in pixels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/scene_record.h"
#include "engine/show.h"
#include "engine/surface.h"
#include "program/settings_store.h"

namespace nagiroo {

inline constexpr std::string_view kSaverCaption = "SAVER Screen";  // Form1's title
inline constexpr std::string_view kPasswordProvider = "SCRSAVE";
inline constexpr std::int16_t kForm1TimerInterval = 50;  // Form1's Timer1 as designed, ms

// A rectangle in screen pixels, by its edges (the right and bottom edges lie outside).
struct ScreenRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The controls of Form1 the program places.
enum class Form1Control { picfocus, scr_work, scr_bkg };

// Form1's MousePointer: 0 the default arrow, 99 the custom cursor `imgcur` (shows nothing).
enum class MousePointer : std::int16_t { default_arrow = 0, custom = 99 };

class Host {
 public:
  virtual ~Host() = default;

  // --- Start-up ---
  // FindWindowA(NULL, title) != 0: a top-level window with exactly this title exists.
  virtual bool top_level_window_exists(std::string_view title) = 0;
  // The command line's argument text: what follows the program's name.
  virtual std::string argument_text() = 0;
  virtual double screen_width_twips() = 0;
  virtual double screen_height_twips() = 0;
  virtual double twips_per_pixel_x() = 0;
  virtual double twips_per_pixel_y() = 0;
  // GetWindowRect: the window's outer edges in screen pixels. False, with `rect` untouched,
  // when `window` names no window.
  virtual bool get_window_rect(std::int32_t window, ScreenRect& rect) = 0;
  // PwdChangePasswordA("SCRSAVE", owner, 0, 0): returns when the user closes the dialog.
  virtual void change_password(std::int32_t owner) = 0;
  // DoEvents: serves the pending window messages once.
  virtual void yield_once() = 0;
  // End: every window goes, no further handler runs. May return; the caller returns at once.
  virtual void end_program() = 0;
  virtual SettingsStore& settings_store() = 0;

  // --- The cursor and the caret (screen pixels) ---
  virtual void confine_cursor(const ScreenRect& rect) = 0;               // ClipCursor(&rect)
  virtual void release_cursor() = 0;                                     // ClipCursor(NULL)
  virtual void set_cursor_position(std::int32_t x, std::int32_t y) = 0;  // SetCursorPos
  virtual Point32 caret_position() = 0;                                  // GetCaretPos
  virtual Point32 cursor_position() = 0;                                 // GetCursorPos

  // --- Form1, the saver window ---
  // Creates Form1 hidden, titled "SAVER Screen", its Timer1 running at 50 ms. Loading it
  // again does nothing.
  virtual void load_form1() = 0;
  // Adds WS_CHILD to Form1's style (GetWindowLongA/SetWindowLongA, GWL_STYLE), then
  // SetParent(Form1, parent).
  virtual void make_form1_child_of(std::int32_t parent) = 0;
  virtual void set_form1_size(double width_twips, double height_twips) = 0;
  virtual void set_form1_position(double left_twips, double top_twips) = 0;  // Left, Top
  // A control's Width, Height, Left, Top in pixels. The buffers' pixels live in the Show;
  // a front end may ignore the call for them.
  virtual void place_control(Form1Control control, std::int16_t width, std::int16_t height,
                             std::int16_t left, std::int16_t top) = 0;
  virtual void show_form1() = 0;  // not modal
  virtual void hide_form1() = 0;
  virtual void set_form1_mouse_pointer(MousePointer pointer) = 0;
  virtual void focus_picfocus() = 0;
  virtual void set_timer1_interval(std::int16_t milliseconds) = 0;
  // SetWindowPos(Form1, HWND_TOPMOST, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE |
  // SWP_NOMOVE | SWP_NOSIZE): shown above every window that is not top-most.
  virtual void show_form1_topmost() = 0;
  // The screen's pixels, for the backdrop and the preview (GetDC of the desktop + BitBlt).
  virtual ScreenCapture& screen() = 0;
  // Form1's persistent image: each frame is copied in and the window repainted.
  virtual FrameSink& window() = 0;
  // The preview: `picture` becomes scr_bkg's persistent image at (0, 0) of Form1, Form1 is
  // repainted and scr_bkg made visible. Form1 itself is shown by show_form1().
  virtual void present_still_picture(const Surface& picture) = 0;
  // VerifyScreenSavePwd(Form1): returns when the check is over; true lets the saver end.
  virtual bool verify_password() = 0;
};

}  // namespace nagiroo
