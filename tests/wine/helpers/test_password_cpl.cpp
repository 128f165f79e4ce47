// A password.cpl for the tests. VerifyScreenSavePwd answers what the file named by
// NAGIROO_TEST_PASSWORD_ANSWER holds ("1" consent, anything else refuse) and appends one line
// per call to the file named by NAGIROO_TEST_PASSWORD_LOG: the call's number and whether the
// arrow pointer was showing. Both variables hold Unix paths (Wine's drive Z: is the root).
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

int calls = 0;

}  // namespace

extern "C" __declspec(dllexport) BOOL WINAPI VerifyScreenSavePwd(HWND owner) {
  ++calls;
  bool consent = false;
  if (FILE* answer = std::fopen(windows_path("NAGIROO_TEST_PASSWORD_ANSWER").c_str(), "r")) {
    consent = std::fgetc(answer) == '1';
    std::fclose(answer);
  }
  const bool arrow = GetCursor() == LoadCursorW(nullptr, IDC_ARROW);
  if (FILE* log = std::fopen(windows_path("NAGIROO_TEST_PASSWORD_LOG").c_str(), "a")) {
    std::fprintf(log, "call %d owner %s pointer %s answer %s\n", calls,
                 IsWindow(owner) ? "window" : "none", arrow ? "arrow" : "other",
                 consent ? "consent" : "refuse");
    std::fclose(log);
  }
  return consent ? TRUE : FALSE;
}
