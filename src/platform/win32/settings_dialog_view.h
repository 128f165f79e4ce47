// The settings dialog as a native Windows dialog, built from the shared control table.
#pragma once

#include "platform/win32/windows_api.h"

#include <array>

#include "program/units.h"
#include "settings_dialog/dialog_controls.h"
#include "settings_dialog/settings_dialog.h"

namespace nagiroo::win32 {

class Win32Session;

class Win32SettingsDialog final : public SettingsDialogView {
 public:
  // Creates the dialog hidden, every control with its initial state; its timer starts. With an
  // `owner` (a window of the system's display settings), the dialog is owned by it and modal to
  // it while shown; null or a handle that names no window: a dialog of its own.
  Win32SettingsDialog(HINSTANCE instance, Win32Session& session, SettingsDialog& dialog,
                      HWND owner);
  Win32SettingsDialog(const Win32SettingsDialog&) = delete;
  Win32SettingsDialog& operator=(const Win32SettingsDialog&) = delete;
  ~Win32SettingsDialog() override;

  bool is_open() const { return window_ != nullptr; }
  // Keyboard handling of the dialog (the focus order by tab index, Enter on a button). True
  // when the message was used up.
  bool translate(const MSG& message);

  Size outer_size() override;
  void move_to(Point top_left) override;
  void show_check_state(DialogControl check_box, std::int16_t state) override;
  void show_option_value(DialogControl option_button, bool selected) override;
  void show_scroll_value(std::int16_t value) override;
  void set_enabled(DialogControl control, bool enabled) override;
  void set_visible(DialogControl control, bool visible) override;
  void show_modeless() override;
  void close() override;
  void tell_save_failed(const std::string& message) override;

 private:
  static LRESULT CALLBACK dialog_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK picture_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void register_classes();
  void create_controls();
  HWND create_control(const ControlSpec& design);
  HWND control(DialogControl id) const { return controls_[static_cast<std::size_t>(id)]; }
  const ControlSpec* design_of(HWND window) const;
  LRESULT colour_control(HDC dc, HWND window);
  void scrolled(WPARAM wparam);
  void move_focus(bool backwards);
  bool can_take_focus(DialogControl id) const;
  bool selected(DialogControl id) const;
  void give_back_owner();
  // The dialog at a new density: every control placed and its font made for it, and the
  // window placed at `suggested` (as WM_DPICHANGED suggests) or, without one, sized for it.
  void apply_dpi(UINT dpi_x, UINT dpi_y, const RECT* suggested);
  void show_icons_for_dpi(UINT dpi);
  // The pictures are drawn at the dialog's scale: 1 at 96 DPI.
  double picture_scale() const { return kTwipsPerPixelAt96Dpi / twips_per_pixel_x_; }

  HINSTANCE instance_;
  Win32Session& session_;
  HWND owner_;
  bool owner_disabled_ = false;  // by this dialog, while shown
  SettingsDialog& dialog_;
  HWND window_ = nullptr;
  std::array<HWND, kDialogControlCount> controls_{};
  std::array<HFONT, kDialogControlCount> fonts_{};
  std::array<HBRUSH, kDialogControlCount> brushes_{};
  std::array<HBITMAP, kDialogControlCount> pictures_{};
  HBRUSH back_brush_ = nullptr;
  HICON big_icon_ = nullptr;  // at a DPI other than the system's; else the class's
  HICON small_icon_ = nullptr;
  // The dialog's density: the system's at first, then its monitor's.
  double twips_per_pixel_x_;
  double twips_per_pixel_y_;
  double font_dpi_;
};

// Brings the settings dialog of another copy of the program to the front, where one is open
// (a second /c while the first one's dialog is open).
void bring_other_copys_dialog_to_front();

}  // namespace nagiroo::win32
