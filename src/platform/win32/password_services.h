// The screen-saver password services of Windows 95/98, loaded at run time. NT-based Windows
// has neither; there the check consents and the change dialog is not shown, since the
// system's own lock takes care of passwords.
#pragma once

#include "platform/win32/windows_api.h"

namespace nagiroo::win32 {

// VerifyScreenSavePwd of password.cpl; true (the saver may end) when the service is absent.
bool verify_screen_save_password(HWND owner);

// The password provider of screen savers, as mpr.dll names it.
inline constexpr char kPasswordProvider[] = "SCRSAVE";

// PwdChangePasswordA(kPasswordProvider, owner, 0, 0) of mpr.dll, when it is there.
void change_screen_save_password(HWND owner);

}  // namespace nagiroo::win32
