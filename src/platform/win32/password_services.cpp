#include "platform/win32/password_services.h"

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

}  // namespace nagiroo::win32
