// The settings dialog's host on Windows: it makes the native dialog and serves the messages
// before it opens.
#pragma once

#include "platform/win32/windows_api.h"

#include <memory>

#include "settings_dialog/settings_dialog.h"

namespace nagiroo::win32 {

class Win32Session;
class Win32SettingsDialog;

class Win32DialogHost final : public SettingsDialogHost {
 public:
  // The dialog is owned by and modal to `owner` (null: none).
  Win32DialogHost(HINSTANCE instance, Win32Session& session, HWND owner);
  Win32DialogHost(const Win32DialogHost&) = delete;
  Win32DialogHost& operator=(const Win32DialogHost&) = delete;
  ~Win32DialogHost() override;

  void serve_pending_events() override;
  SettingsDialogView& create_settings_dialog(SettingsDialog& dialog) override;

  bool is_open() const;
  // The dialog's keyboard handling of `message`; true when it was used up.
  bool translate(const MSG& message);
  // Closes the dialog's window; the view stays until discard_dialog().
  void close_dialog();
  void discard_dialog();

 private:
  HINSTANCE instance_;
  Win32Session& session_;
  HWND owner_;
  std::unique_ptr<Win32SettingsDialog> dialog_;
};

}  // namespace nagiroo::win32
