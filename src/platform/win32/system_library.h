// DLLs of Windows, loaded from the system folder only: a DLL of the same name beside the
// program (say, in a download folder) is never loaded.
#pragma once

#include "platform/win32/windows_api.h"

namespace nagiroo::win32 {

// Makes the system folder the only place a DLL named without a folder is looked for, by
// whatever code of the process loads it, where the system offers SetDefaultDllDirectories
// (Windows 8 on, Windows 7 with its update); elsewhere it does nothing.
void search_dlls_in_the_system_folder_only();

// The DLL of the system folder named `name` (e.g. L"shcore.dll"), loaded by its full path;
// null when it is not there.
HMODULE system_library(const wchar_t* name);

// `name` of `library` (see system_library) as a function of type Fn; null when either is missing.
template <typename Fn>
Fn system_function(const wchar_t* library, const char* name) {
  HMODULE module = system_library(library);
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace nagiroo::win32
