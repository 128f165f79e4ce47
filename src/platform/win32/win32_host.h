// Host answered by the real Windows calls.
#pragma once

#include "platform/win32/windows_api.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/win32/dib_image.h"
#include "platform/win32/registry_settings.h"
#include "platform/win32/saver_input.h"
#include "program/host.h"
#include "settings_dialog/settings_dialog.h"
#include "startup/run_program.h"

namespace nagiroo {
struct Program;
}

namespace nagiroo::win32 {

class Win32SettingsDialog;
class Win32MonitorWindow;

class Win32Host final : public Host,
                        public SettingsDialogHost,
                        public FrontEndEvents,
                        private ScreenCapture,
                        private FrameSink {
 public:
  explicit Win32Host(HINSTANCE instance);
  Win32Host(const Win32Host&) = delete;
  Win32Host& operator=(const Win32Host&) = delete;
  ~Win32Host() override;

  // FrontEndEvents: start_up runs as every handler does (deliver), then the window messages
  // are served until the program is over; serve_events returns the process exit code.
  void attach(Program& program) override { program_ = &program; }
  void deliver_start_up(const std::function<void()>& start_up) override {
    deliver([&start_up](Program&) { start_up(); });
  }
  int serve_events() override;

  // Runs one event handler of the program, unless the program is over. An exception ends
  // the program after shutdown() released what it holds.
  template <typename Handler>
  void deliver(Handler&& handler) {
    if (ending_ || program_ == nullptr || program_ended()) return;
    try {
      handler(*program_);
    } catch (const std::exception& error) {
      fail(error.what());
    } catch (...) {
      fail("unknown error");
    }
    check_end();
  }

  HINSTANCE instance() const { return instance_; }
  double dpi_x() const;
  double dpi_y() const;

  // Host
  bool claim_single_instance() override;
  bool other_instance_running() override;
  Size screen_size() override;
  double twips_per_pixel_x() override;
  double twips_per_pixel_y() override;
  bool window_bounds(std::int32_t window, Rect& rect) override;
  void change_password(std::int32_t owner) override;
  void serve_pending_events() override;
  void end_program() override;
  SettingsStore& settings_store() override { return settings_; }
  void confine_cursor(const Rect& rect) override;
  void release_cursor() override;
  void set_cursor_position(std::int32_t x, std::int32_t y) override;
  Point caret_position() override;
  Point cursor_position() override;
  void create_saver_window() override;
  void embed_saver_window(std::int32_t parent) override;
  void resize_saver_window(Size size) override;
  void move_saver_window(Point top_left) override;
  void place_focus_holder(const Rect& area) override;
  void show_saver_window() override;
  void hide_saver_window() override;
  void set_saver_pointer(MousePointer pointer) override;
  void focus_saver_window() override;
  void set_tick_interval(std::int16_t milliseconds) override;
  void show_saver_window_on_top() override;
  ScreenCapture& screen() override { return *this; }
  FrameSink& window() override { return *this; }
  void present_still_picture(const Surface& picture) override;
  bool verify_password() override;
  SettingsDialogView& create_settings_dialog(SettingsDialog& dialog) override;
  std::vector<Monitor> monitors() override;
  std::unique_ptr<MonitorWindow> open_monitor_window(const Monitor& monitor) override;

  // The monitor windows tell the host when they come and go, so that the end hides them too.
  void add_monitor_window(Win32MonitorWindow* window);
  void remove_monitor_window(Win32MonitorWindow* window);

 private:
  // ScreenCapture
  Surface capture_surface(int width, int height) override;
  void capture_screen(Surface& into) override;
  // FrameSink
  Surface frame_surface(int width, int height) override;
  void present(const Surface& frame, const Rect& changed) override;
  // The saver window's image, made again when the size changes.

  static LRESULT CALLBACK saver_window_proc(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam);
  static LRESULT CALLBACK focus_holder_proc(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam);
  LRESULT saver_window_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void register_classes();
  void repaint_saver_window(const RECT* area);
  HCURSOR current_saver_cursor() const;
  bool program_ended() const;
  bool any_window_open() const;
  void check_end();
  void fail(const char* what);
  void finish(int exit_code);
  void saver_window_went_away();
  void keep_confinement();
  void check_confinement();

  HINSTANCE instance_;
  HANDLE instance_claim_ = nullptr;  // the named mutex of the one-copy guard, while held
  Program* program_ = nullptr;
  RegistrySettingsStore settings_;
  HWND saver_window_ = nullptr;
  HWND focus_holder_ = nullptr;
  HWND preview_parent_ = nullptr;
  bool destroying_saver_window_ = false;
  // the saver window's persistent image; the frames are composed in it.
  WindowImage saver_window_image_;
  MousePointer pointer_ = MousePointer::arrow;
  HCURSOR invisible_cursor_ = nullptr;
  SaverInput input_;
  bool confined_ = false;  // a confinement is in force until release_cursor()
  RECT confinement_{};
  // Something may have undone the confinement since it was last looked at.
  bool confinement_in_doubt_ = false;
  // This thread's windows hold the activation (WM_ACTIVATEAPP): the foreground cannot change,
  // and with it the confinement be dropped, without a message saying so.
  bool active_ = false;
  // The pointer where the tick's own message saw it, for the watch of that tick.
  std::optional<Point> tick_pointer_;
  std::unique_ptr<Win32SettingsDialog> dialog_;
  std::vector<Win32MonitorWindow*> monitor_windows_;
  bool ending_ = false;
  int exit_code_ = 0;
};

}  // namespace nagiroo::win32
