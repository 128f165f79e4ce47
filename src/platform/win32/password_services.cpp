#include "platform/win32/password_services.h"

namespace nagiroo::win32 {
namespace {

using VerifyScreenSavePwdFn = BOOL(WINAPI*)(HWND);
using PwdChangePasswordAFn = DWORD(WINAPI*)(LPCSTR, HWND, DWORD, LPVOID);

template <typename Fn>
Fn find_export(const char* library, const char* name) {
  HMODULE module = GetModuleHandleA(library);
  if (module == nullptr) module = LoadLibraryA(library);
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

bool verify_screen_save_password(HWND owner) {
  const auto verify = find_export<VerifyScreenSavePwdFn>("password.cpl", "VerifyScreenSavePwd");
  if (verify == nullptr) return true;
  return verify(owner) != FALSE;
}

void change_screen_save_password(const char* provider, HWND owner) {
  const auto change = find_export<PwdChangePasswordAFn>("mpr.dll", "PwdChangePasswordA");
  if (change != nullptr) change(provider, owner, 0, nullptr);
}

}  // namespace nagiroo::win32
