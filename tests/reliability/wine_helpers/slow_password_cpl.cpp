// A password.cpl whose check takes a while, as a real password dialog does: for 1.5 s it serves
// the calling thread's messages (timer ticks, clicks and keys reach the saver meanwhile), then
// answers what the file named by NAGIROO_TEST_PASSWORD_ANSWER holds ("1" consent). Each check
// appends "enter N depth D" and "leave N" to the file named by NAGIROO_TEST_PASSWORD_LOG, so a
// check opened inside another shows as depth 2. Both variables hold Unix paths.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string windows_path(const char* variable) {
  char unix_path[1024];
  const DWORD length = GetEnvironmentVariableA(variable, unix_path, sizeof unix_path);
  if (length == 0 || length >= sizeof unix_path) return {};
  std::string path = "Z:";
  for (DWORD i = 0; i < length; ++i) path += unix_path[i] == '/' ? '\\' : unix_path[i];
  return path;
}

void log_line(const std::string& line) {
  if (FILE* log = std::fopen(windows_path("NAGIROO_TEST_PASSWORD_LOG").c_str(), "a")) {
    std::fprintf(log, "%s\n", line.c_str());
    std::fclose(log);
  }
}

int calls = 0;
int depth = 0;

}  // namespace

extern "C" __declspec(dllexport) BOOL WINAPI VerifyScreenSavePwd(HWND /*owner*/) {
  const int call = ++calls;
  ++depth;
  log_line("enter " + std::to_string(call) + " depth " + std::to_string(depth));
  const ULONGLONG end = GetTickCount64() + 1500;
  while (GetTickCount64() < end) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(5);
  }
  bool consent = false;
  if (FILE* answer = std::fopen(windows_path("NAGIROO_TEST_PASSWORD_ANSWER").c_str(), "r")) {
    consent = std::fgetc(answer) == '1';
    std::fclose(answer);
  }
  log_line("leave " + std::to_string(call) + (consent ? " consent" : " refuse"));
  --depth;
  return consent ? TRUE : FALSE;
}
