// Plays the display settings' preview monitor: opens a 152 x 112 pixel window at (300, 200),
// starts `<saver> /p <handle>` in it, and when the file <close-file> appears, destroys the
// window and waits for the saver to end. Exit code 0: the saver ended within 5 seconds of the
// window going; 2: it did not start; 3: it was still running.
//   preview_host <saver> <close-file as a Windows path>
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

constexpr UINT_PTR kPollTimer = 1;
std::wstring close_file;
HWND host = nullptr;

LRESULT CALLBACK host_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_TIMER && wparam == kPollTimer) {
    if (GetFileAttributesW(close_file.c_str()) != INVALID_FILE_ATTRIBUTES) {
      KillTimer(window, kPollTimer);
      DestroyWindow(window);
    }
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc < 3) return 2;
  close_file = argv[2];

  WNDCLASSW window_class{};
  window_class.lpfnWndProc = host_proc;
  window_class.hInstance = instance;
  window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  window_class.lpszClassName = L"NagirooPreviewHost";
  RegisterClassW(&window_class);
  host = CreateWindowExW(0, window_class.lpszClassName, L"Preview Host", WS_POPUP | WS_VISIBLE, 300,
                         200, 152, 112, nullptr, nullptr, instance, nullptr);
  UpdateWindow(host);

  std::wstring command =
      L"\"" + std::wstring(argv[1]) + L"\" /p " + std::to_wstring(reinterpret_cast<INT_PTR>(host));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION saver{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &saver)) {
    return 2;
  }
  std::printf("host %lld saver %lu\n", static_cast<long long>(reinterpret_cast<INT_PTR>(host)),
              saver.dwProcessId);
  std::fflush(stdout);
  SetTimer(host, kPollTimer, 50, nullptr);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  const DWORD waited = WaitForSingleObject(saver.hProcess, 5000);
  DWORD saver_exit = 0;
  GetExitCodeProcess(saver.hProcess, &saver_exit);
  std::printf("saver %s exit %lu\n", waited == WAIT_OBJECT_0 ? "ended" : "running", saver_exit);
  std::fflush(stdout);
  if (waited != WAIT_OBJECT_0) TerminateProcess(saver.hProcess, 9);
  return waited == WAIT_OBJECT_0 ? 0 : 3;
}
