/*
 * Calls the system's screen-saver password functions, looked up by name at each call, so the
 * program also runs where they do not exist. Win32Password ties them to the saver window and the
 * pointer.
 */
#include "platform/win32/password_services.h"

#include "platform/win32/pointer.h"
#include "platform/win32/saver_window.h"
#include "platform/win32/system_library.h"

namespace nagiroo::win32 {
namespace {

using VerifyScreenSavePwdFn = BOOL(WINAPI*)(HWND);
using PwdChangePasswordAFn = DWORD(WINAPI*)(LPCSTR, HWND, DWORD, LPVOID);

}  // namespace

bool verify_screen_save_password(HWND owner) {
  const auto verify =
      system_function<VerifyScreenSavePwdFn>(L"password.cpl", "VerifyScreenSavePwd");
  if (verify == nullptr) return true;
  return verify(owner) != FALSE;
}

void change_screen_save_password(HWND owner) {
  const auto change = system_function<PwdChangePasswordAFn>(L"mpr.dll", "PwdChangePasswordA");
  if (change != nullptr) change(kPasswordProvider, owner, 0, nullptr);
}

bool Win32Password::verify_password() {
  const bool consent = verify_screen_save_password(saver_window_.handle());
  // The check's own windows may have taken the foreground, and the confinement with it.
  pointer_.doubt_confinement();
  return consent;
}

void Win32Password::change_password(std::int32_t owner) {
  // The owner travels as 32 bits. INT_PTR sign-extends it on 64-bit Windows, as window handles
  // require: -2 becomes 0xFFFFFFFFFFFFFFFE, not 0x00000000FFFFFFFE.
  change_screen_save_password(reinterpret_cast<HWND>(static_cast<INT_PTR>(owner)));
}

}  // namespace nagiroo::win32
