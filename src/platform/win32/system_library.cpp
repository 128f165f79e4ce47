#include "platform/win32/system_library.h"

#include <string>

namespace nagiroo::win32 {

void search_dlls_in_the_system_folder_only() {
  // Looked up, not linked: Windows 7 without KB2533623 has neither the call nor the flag.
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr) return;
  const auto set_default = reinterpret_cast<SetDefaultDllDirectoriesFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (set_default != nullptr) set_default(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

HMODULE system_library(const wchar_t* name) {
  // The full path works on every Windows, whatever the search order.
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  const std::wstring path = std::wstring(folder, length) + L"\\" + name;
  HMODULE module = GetModuleHandleW(path.c_str());
  return module != nullptr ? module : LoadLibraryW(path.c_str());
}

}  // namespace nagiroo::win32
