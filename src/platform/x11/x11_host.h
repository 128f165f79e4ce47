// The program's Host on X11: the saver window as an X window, the dialog with FLTK, the settings in
// an INI file, and the event loop that drives both.
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux_services/command_line.h"
#include "platform/linux_services/ini_settings_store.h"
#include "platform/posix/event_loop.h"
#include "platform/x11/desktop_picture.h"
#include "platform/x11/hosted_window.h"
#include "platform/x11/input_grab.h"
#include "platform/x11/monitor_layout.h"
#include "platform/x11/monitor_windows.h"
#include "platform/x11/own_window.h"
#include "platform/x11/saver_window_image.h"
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

class X11Host final : public ScreenGeometry,
                      public SaverWindow,
                      public PointerPosition,
                      public ProgramEnd,
                      public WindowVisibility,
                      public WindowPlacement,
                      public KeyboardFocus,
                      public PointerShape,
                      public nagiroo::PointerConfinement,
                      public MonitorList,
                      public MonitorWindows,
                      public PreviewHosting,
                      public WindowEmbedding,
                      public nagiroo::InstanceClaim,
                      public SettingsDialogHost,
                      public FrontEndEvents {
 public:
  // `mode` is the start's; `host_window_text` its window as the command line wrote it.
  X11Host(Connection& connection, StartMode mode, std::string host_window_text,
          AnimationWindow animation = {});
  ~X11Host() override;

  void attach(Program& program) override { program_ = &program; }
  // After start_up: serves events until the program ends. Returns the exit code.
  int serve_events() override;
  bool hosted() const { return hosted_in_ != None; }
  // The parts the program runs on: X11 has no caret, no focus holder and no password of its own.
  Host parts();
  // Whether the run ended because its window changed size: the caller starts it again.
  bool restart_requested() const { return restart_requested_; }

  // A run in a window it was given (XScreenSaver's, or as a hack in a window of its own) takes
  // no claim, like a preview: the daemon runs one per screen, and its settings program one
  // more in its preview.
  bool claim_single_instance() override {
    return hosted() ? !x11::InstanceClaim::held_by_another(display_)
                    : instance_claim_.take(display_);
  }
  bool other_instance_running() override { return x11::InstanceClaim::held_by_another(display_); }
  Size screen_size() override;
  bool window_bounds(std::int32_t window, Rect& rect) override;
  void serve_pending_events() override;
  void end_program() override;

  void confine_pointer(const Rect& rect) override;
  void release_pointer() override;
  void move_pointer(std::int32_t x, std::int32_t y) override;
  Point pointer_position() override;

  void create() override;
  void embed(std::int32_t parent) override;
  void resize(Size size) override;
  void move(Point top_left) override;
  void show() override;
  void hide() override;
  void set_pointer(MousePointer pointer) override;
  void focus() override;
  void set_tick_interval(std::int16_t milliseconds) override;
  void show_on_top() override;
  ScreenCapture& screen() override;
  FrameSink& image() override { return image_; }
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
  // Says on standard error why /p has no window, `why` an English text of the catalogues with
  // {window} for the id given, and makes the run end with 1.
  void no_window_to_show_in(const char* why);
  void cover_other_screens();

  Connection& connection_;
  Display* display_;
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
  x11::InstanceClaim instance_claim_;
  RootCapture capture_;
  HelperDesktopPicture helper_picture_;
  SaverWindowImage image_;
  posix::EventLoop loop_;
  XEvents x_events_;
  x11::PointerConfinement confinement_;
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
