// The program's Host on X11: the saver window as an X window, the dialog with FLTK, the settings in
// an INI file, and the event loop that drives both.
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/command_line.h"
#include "platform/linux/ini_settings_store.h"
#include "platform/linux/settings_override_store.h"
#include "platform/posix/event_loop.h"
#include "platform/x11/desktop_picture.h"
#include "platform/x11/input_grab.h"
#include "platform/x11/monitor_layout.h"
#include "platform/x11/own_window.h"
#include "platform/x11/window_image.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x_events.h"
#include "program/host.h"
#include "settings_dialog/settings_dialog.h"
#include "startup/run_program.h"

namespace nagiroo {
struct Program;
}

namespace nagiroo::x11 {

class FltkDialogView;

// The saver window's persistent image, reachable before the window exists: the program holds on to
// it from its construction on.
class SaverWindowImage final : public FrameSink {
 public:
  explicit SaverWindowImage(Display* display) : display_(display) {}
  void attach(Window window) { window_ = window; }
  Surface frame_surface(int width, int height) override;
  void present(const Surface& frame, const Rect& changed) override;
  // After an Expose, `event_serial` is the event's serial (see WindowImage::repaint).
  void repaint(const Rect& area, unsigned long event_serial = WindowImage::kNoEvent);
  // Whether the window is mapped (see WindowImage::set_mapped).
  void set_mapped(bool mapped);
  void drop() { image_.reset(); }

 private:
  // The image, made again when the size changes.
  WindowImage& image_of_size(int width, int height);

  Display* display_;
  Window window_ = None;
  bool mapped_ = false;
  std::unique_ptr<WindowImage> image_;
};

class X11Host;

// The window over a monitor other than the primary: override-redirect like the saver window,
// untitled, showing no pointer. Its keys and clicks reach the host's event handling.
class X11MonitorWindow final : public MonitorWindow, private ScreenCapture {
 public:
  X11MonitorWindow(X11Host& host, Display* display, const Rect& area, Cursor cursor);
  ~X11MonitorWindow() override;
  X11MonitorWindow(const X11MonitorWindow&) = delete;
  X11MonitorWindow& operator=(const X11MonitorWindow&) = delete;

  void show_on_top() override;
  ScreenCapture& screen() override { return *this; }
  FrameSink& image() override { return image_; }
  Window window() const { return window_; }
  void repaint(const Rect& area, unsigned long event_serial) { image_.repaint(area, event_serial); }

 private:
  // The backdrop goes straight into a shared-memory image of the monitor's size.
  Surface capture_surface(int width, int height) override {
    return capture_.capture_surface(width, height);
  }
  void capture_screen(Surface& into) override;

  X11Host& host_;
  Display* display_;
  Rect area_;
  Window window_ = None;
  RootCapture capture_;
  SaverWindowImage image_;
};

// The window named by $XSCREENSAVER_WINDOW (decimal or 0x-hex), if it names one.
std::optional<Window> xscreensaver_window(Display* display);

// Where a hack's run animates instead of on a screen of its own: a window of someone else
// (XScreenSaver's, or the one -window-id names) or the one -window made. The owner of the
// window decides when the show ends: input inside it never does, except q and Escape in a
// window of its own.
struct AnimationWindow {
  Window window = None;  // None: XScreenSaver's, when $XSCREENSAVER_WINDOW names one and /s runs
  const OwnWindow* own = nullptr;  // the window -window made, when it is that one
};

class X11Host final : public Host, public SettingsDialogHost, public FrontEndEvents {
 public:
  X11Host(Connection& connection, std::string argument_text, AnimationWindow animation = {},
          linux_entry::SettingsOverride settings = {});
  ~X11Host() override;

  void attach(Program& program) override { program_ = &program; }
  // After start_up: serves events until the program ends. Returns the exit code.
  int serve_events() override;
  bool hosted() const { return hosted_in_ != None; }
  // Whether the run ended because its window changed size: the caller starts it again.
  bool restart_requested() const { return restart_requested_; }

  // A run in a window it was given (XScreenSaver's, or as a hack in a window of its own) takes
  // no claim, like a preview: the daemon runs one per screen, and its settings program one
  // more in its preview.
  bool claim_single_instance() override {
    return hosted() ? !InstanceClaim::held_by_another(display_) : instance_claim_.take(display_);
  }
  bool other_instance_running() override { return InstanceClaim::held_by_another(display_); }
  // Also 0x and hex digits, the form xwininfo and xdotool print.
  std::optional<std::int32_t> host_window_in_own_form(std::string_view argument_text) override;
  std::string argument_text() override { return argument_text_; }
  Size screen_size() override;
  bool window_bounds(std::int32_t window, Rect& rect) override;
  void serve_pending_events() override;
  void end_program() override;
  SettingsStore& settings_store() override { return settings_with_override_; }

  void confine_cursor(const Rect& rect) override;
  void release_cursor() override;
  void set_cursor_position(std::int32_t x, std::int32_t y) override;
  Point cursor_position() override;

  void create_saver_window() override;
  void embed_saver_window(std::int32_t parent) override;
  void resize_saver_window(Size size) override;
  void move_saver_window(Point top_left) override;
  void show_saver_window() override;
  void hide_saver_window() override;
  void set_saver_pointer(MousePointer pointer) override;
  void focus_saver_window() override;
  void set_tick_interval(std::int16_t milliseconds) override;
  void show_saver_window_on_top() override;
  ScreenCapture& screen() override;
  FrameSink& window() override { return image_; }
  void present_still_picture(const Surface& picture) override;

  SettingsDialogView& create_settings_dialog(SettingsDialog& dialog) override;

  // Screen coordinates have their origin at the primary monitor's top-left corner, as it was
  // when the full-screen run began. A hack's run has its window as its one monitor.
  std::vector<Monitor> monitors() override;
  std::unique_ptr<MonitorWindow> open_monitor_window(const Monitor& monitor) override;
  void forget_monitor_window(X11MonitorWindow* window);

 private:
  void handle_event(XEvent& event);
  // Once the events that came are handled: the monitors they changed are looked at.
  void after_events();
  // From now on RandR tells of outputs and screens that change, where the server has it.
  void hear_of_monitor_changes();
  // The primary monitor on the root window, asked afresh.
  Rect primary_area();
  bool full_screen_run() const { return full_screen_ && !hosted(); }
  int run_saver_window();
  int run_dialog();
  Cursor invisible_cursor();
  bool finished() const;
  void no_window_to_show_in(const char* why);
  void cover_other_screens();

  Connection& connection_;
  Display* display_;
  std::string argument_text_;
  std::string window_as_given_;  // the preview's window as the command line wrote it
  Window hosted_in_ = None;      // the window a hack's run draws into
  const OwnWindow* own_window_ = nullptr;
  // The host window's size, read once: every part of the run takes this one.
  std::optional<Rect> hosted_size_;
  int hosted_width_ = 0;  // the size the run started at
  int hosted_height_ = 0;
  bool restart_requested_ = false;
  bool full_screen_ = false;  // started with /s
  int origin_x_ = 0;          // the primary's top-left corner on the root window
  int origin_y_ = 0;
  std::vector<X11MonitorWindow*> monitor_windows_;
  int randr_event_base_ = -1;  // -1: no RandR events
  bool monitors_may_have_changed_ = false;
  Program* program_ = nullptr;
  linux_entry::IniSettingsStore settings_;
  linux_entry::SettingsOverrideStore settings_with_override_;
  InstanceClaim instance_claim_;
  RootCapture capture_;
  HelperDesktopPicture helper_picture_;
  SaverWindowImage image_;
  posix::EventLoop loop_;
  XEvents x_events_;
  PointerConfinement confinement_;
  KeyboardGrab keyboard_;
  Cursor invisible_cursor_ = None;
  Window saver_window_ = None;
  std::vector<Window> screen_covers_;  // black windows over the display's other X screens
  Window saver_window_parent_ = None;  // the preview's host window
  int saver_window_width_ = 1;
  int saver_window_height_ = 1;
  bool saver_window_gone_ = false;
  bool ended_ = false;
  std::optional<int> exit_code_;
  std::unique_ptr<FltkDialogView> dialog_;
};

}  // namespace nagiroo::x11
