// A DLL planted beside nagiroo.scr under the name of one the program uses (shcore.dll,
// ktmw32.dll): once loaded it appends its own name to the file named by
// NAGIROO_TEST_PLANTED_LOG (a Unix path). Its functions fail, as if the system lacked them.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

void log_loading(HINSTANCE module) {
  char unix_path[1024];
  const DWORD length =
      GetEnvironmentVariableA("NAGIROO_TEST_PLANTED_LOG", unix_path, sizeof unix_path);
  if (length == 0 || length >= sizeof unix_path) return;
  std::string path = "Z:";
  for (DWORD i = 0; i < length; ++i) path += unix_path[i] == '/' ? '\\' : unix_path[i];
  char name[MAX_PATH] = {};
  GetModuleFileNameA(module, name, MAX_PATH);
  if (FILE* log = std::fopen(path.c_str(), "a")) {
    std::fprintf(log, "loaded %s\n", name);
    std::fclose(log);
  }
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) log_loading(module);
  return TRUE;
}

// shcore.dll
extern "C" __declspec(dllexport) HRESULT WINAPI GetDpiForMonitor(HMONITOR, int, UINT*, UINT*) {
  return E_FAIL;
}

// ktmw32.dll
extern "C" __declspec(dllexport) HANDLE WINAPI
    CreateTransaction(LPSECURITY_ATTRIBUTES, LPGUID, DWORD, DWORD, DWORD, DWORD, LPWSTR) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return INVALID_HANDLE_VALUE;
}
extern "C" __declspec(dllexport) BOOL WINAPI CommitTransaction(HANDLE) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}
