// The screen-saver password services of Windows 95/98, loaded at run time. NT-based Windows
// has neither; there the check consents and the change dialog is not shown, since the
// system's own lock takes care of passwords.
#pragma once

#include "platform/win32/windows_api.h"

#include "program/session.h"

namespace nagiroo::win32 {

// VerifyScreenSavePwd of password.cpl; true (the saver may end) when the service is absent.
bool verify_screen_save_password(HWND owner);

// The password provider of screen savers, as mpr.dll names it.
inline constexpr char kPasswordProvider[] = "SCRSAVE";

// PwdChangePasswordA(kPasswordProvider, owner, 0, 0) of mpr.dll, when it is there.
void change_screen_save_password(HWND owner);

class Win32SaverWindow;
class Win32Pointer;

// The system's screen-saver password, its check owned by the saver window.
class Win32Password final : public ScreenSaverPassword {
 public:
  Win32Password(Win32SaverWindow& saver_window, Win32Pointer& pointer)
      : saver_window_(saver_window), pointer_(pointer) {}
  bool verify_password() override;
  void change_password(std::int32_t owner) override;

 private:
  Win32SaverWindow& saver_window_;
  Win32Pointer& pointer_;
};

}  // namespace nagiroo::win32
