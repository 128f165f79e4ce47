// The forms run time and the OS services of the program, answered by the real Windows calls.
#pragma once

#include "platform/win32/windows_api.h"

#include <exception>
#include <memory>

#include "platform/win32/dib_image.h"
#include "platform/win32/registry_settings.h"
#include "program/host.h"
#include "settings_dialog/settings_dialog.h"

namespace nagiroo {
struct Program;
}

namespace nagiroo::win32 {

class Win32SettingsDialog;

class Win32Host final : public Host,
                        public SettingsDialogHost,
                        private ScreenCapture,
                        private FrameSink {
 public:
  explicit Win32Host(HINSTANCE instance);
  Win32Host(const Win32Host&) = delete;
  Win32Host& operator=(const Win32Host&) = delete;
  ~Win32Host() override;

  // Calls Main, then serves the window messages until the program is over. Returns the
  // process exit code.
  int run(Program& program, SettingsDialog& dialog);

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
  bool top_level_window_exists(std::string_view title) override;
  std::string argument_text() override;
  double screen_width_twips() override;
  double screen_height_twips() override;
  double twips_per_pixel_x() override;
  double twips_per_pixel_y() override;
  bool get_window_rect(std::int32_t window, ScreenRect& rect) override;
  void change_password(std::int32_t owner) override;
  void yield_once() override;
  void end_program() override;
  SettingsStore& settings_store() override { return settings_; }
  void confine_cursor(const ScreenRect& rect) override;
  void release_cursor() override;
  void set_cursor_position(std::int32_t x, std::int32_t y) override;
  Point32 caret_position() override;
  Point32 cursor_position() override;
  void load_form1() override;
  void make_form1_child_of(std::int32_t parent) override;
  void set_form1_size(double width_twips, double height_twips) override;
  void set_form1_position(double left_twips, double top_twips) override;
  void place_control(Form1Control control, std::int16_t width, std::int16_t height,
                     std::int16_t left, std::int16_t top) override;
  void show_form1() override;
  void hide_form1() override;
  void set_form1_mouse_pointer(MousePointer pointer) override;
  void focus_picfocus() override;
  void set_timer1_interval(std::int16_t milliseconds) override;
  void show_form1_topmost() override;
  ScreenCapture& screen() override { return *this; }
  FrameSink& window() override { return *this; }
  void present_still_picture(const Surface& picture) override;
  bool verify_password() override;
  SettingsDialogView& load_frmSet(SettingsDialog& dialog) override;

 private:
  // ScreenCapture
  void capture_screen(Surface& into) override;
  // FrameSink
  void present(const Surface& frame, const Rect& changed) override;

  static LRESULT CALLBACK form1_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK picfocus_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT form1_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void register_classes();
  void repaint_form1(const RECT* area);
  HCURSOR current_form1_cursor() const;
  bool program_ended() const;
  bool any_form_loaded() const;
  void check_end();
  void fail(const char* what);
  void finish(int exit_code);
  void form1_went_away();
  void keep_confinement();

  HINSTANCE instance_;
  Program* program_ = nullptr;
  RegistrySettingsStore settings_;
  HWND form1_ = nullptr;
  HWND picfocus_ = nullptr;
  HWND preview_parent_ = nullptr;
  bool destroying_form1_ = false;
  DibImage form1_image_;  // Form1's persistent image
  MousePointer pointer_ = MousePointer::default_arrow;
  HCURSOR invisible_cursor_ = nullptr;
  UINT pressed_buttons_ = 0;
  bool confined_ = false;  // a confinement is in force until release_cursor()
  RECT confinement_{};
  std::unique_ptr<Win32SettingsDialog> dialog_;
  bool ending_ = false;
  int exit_code_ = 0;
};

}  // namespace nagiroo::win32
