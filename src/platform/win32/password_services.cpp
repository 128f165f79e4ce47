#include "platform/win32/password_services.h"

#include <string>

namespace nagiroo::win32 {
namespace {

using VerifyScreenSavePwdFn = BOOL(WINAPI*)(HWND);
using PwdChangePasswordAFn = DWORD(WINAPI*)(LPCSTR, HWND, DWORD, LPVOID);

// Loads the library from the system folder only, where Windows keeps these services: a DLL of
// the same name beside the program (say, in a download folder) is never loaded.
template <typename Fn>
Fn find_export(const char* library, const char* name) {
  char folder[MAX_PATH];
  const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  const std::string path = std::string(folder, length) + "\\" + library;
  HMODULE module = GetModuleHandleA(path.c_str());
  if (module == nullptr) module = LoadLibraryA(path.c_str());
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

bool verify_screen_save_password(HWND owner) {
  const auto verify = find_export<VerifyScreenSavePwdFn>("password.cpl", "VerifyScreenSavePwd");
  if (verify == nullptr) return true;
  return verify(owner) != FALSE;
}

void change_screen_save_password(HWND owner) {
  const auto change = find_export<PwdChangePasswordAFn>("mpr.dll", "PwdChangePasswordA");
  if (change != nullptr) change(kPasswordProvider, owner, 0, nullptr);
}

}  // namespace nagiroo::win32
