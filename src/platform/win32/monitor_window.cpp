#include "platform/win32/monitor_window.h"

#include <shellscalingapi.h>

#include "platform/win32/win32_host.h"
#include "program/program.h"
#include "saver/saver.h"

namespace nagiroo::win32 {
namespace {

constexpr wchar_t kMonitorWindowClass[] = L"NagirooMonitorWindow";

// GetDpiForMonitor, where shcore.dll has it (Windows 8.1 on).
using DpiForMonitor = HRESULT(WINAPI*)(HMONITOR, MONITOR_DPI_TYPE, UINT*, UINT*);

DpiForMonitor dpi_for_monitor() {
  static const DpiForMonitor function = [] {
    HMODULE shcore = LoadLibraryW(L"shcore.dll");
    if (shcore == nullptr) return DpiForMonitor{nullptr};
    return reinterpret_cast<DpiForMonitor>(
        reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
  }();
  return function;
}

double system_dpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96.0;
}

double monitor_dpi(HMONITOR monitor) {
  UINT x = 0;
  UINT y = 0;
  if (const DpiForMonitor function = dpi_for_monitor();
      function != nullptr && SUCCEEDED(function(monitor, MDT_EFFECTIVE_DPI, &x, &y)) && x > 0) {
    return x;
  }
  return system_dpi();
}

BOOL CALLBACK add_monitor(HMONITOR handle, HDC, LPRECT, LPARAM list) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(handle, &info) == 0) return TRUE;
  auto& monitors = *reinterpret_cast<std::vector<Monitor>*>(list);
  const RECT& r = info.rcMonitor;
  const Monitor monitor{{r.left, r.top, r.right, r.bottom}, scale_for_dpi(monitor_dpi(handle))};
  if ((info.dwFlags & MONITORINFOF_PRIMARY) != 0) {
    monitors.insert(monitors.begin(), monitor);
  } else {
    monitors.push_back(monitor);
  }
  return TRUE;
}

std::int16_t shift_state() {
  std::int16_t shift = 0;
  if (GetKeyState(VK_SHIFT) < 0) shift |= 1;
  if (GetKeyState(VK_CONTROL) < 0) shift |= 2;
  if (GetKeyState(VK_MENU) < 0) shift |= 4;
  return shift;
}

UINT button_bit(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      return 1;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return 2;
    default:
      return 4;
  }
}

}  // namespace

std::vector<Monitor> display_monitors() {
  std::vector<Monitor> monitors;
  EnumDisplayMonitors(nullptr, nullptr, add_monitor, reinterpret_cast<LPARAM>(&monitors));
  if (monitors.empty()) {
    monitors.push_back(Monitor{{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)},
                               scale_for_dpi(system_dpi())});
  }
  return monitors;
}

void Win32MonitorWindow::register_class(HINSTANCE instance) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = window_proc;
  window_class.hInstance = instance;
  window_class.hCursor = nullptr;  // set in WM_SETCURSOR
  window_class.hbrBackground = nullptr;
  window_class.lpszClassName = kMonitorWindowClass;
  RegisterClassExW(&window_class);
}

Win32MonitorWindow::Win32MonitorWindow(Win32Host& host, const Monitor& monitor, HCURSOR cursor)
    : host_(host), area_(monitor.area), cursor_(cursor) {
  window_ =
      CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kMonitorWindowClass, L"",
                      WS_POPUP, area_.left, area_.top, area_.right - area_.left,
                      area_.bottom - area_.top, nullptr, nullptr, host_.instance(), this);
  host_.add_monitor_window(this);
}

Win32MonitorWindow::~Win32MonitorWindow() {
  host_.remove_monitor_window(this);
  if (window_ != nullptr) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

void Win32MonitorWindow::show_on_top() {
  SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0,
               SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
  UpdateWindow(window_);
}

void Win32MonitorWindow::hide() {
  if (window_ != nullptr) ShowWindow(window_, SW_HIDE);
}

void Win32MonitorWindow::capture_screen(Surface& into) {
  capture_screen_into(into, area_.left, area_.top);
}

void Win32MonitorWindow::present(const Surface& frame, const Rect& changed) {
  image_.assign(frame, changed);
  const RECT area{changed.x, changed.y, changed.x + changed.w, changed.y + changed.h};
  InvalidateRect(window_, &area, FALSE);
  UpdateWindow(window_);
}

LRESULT CALLBACK Win32MonitorWindow::window_proc(HWND window, UINT message, WPARAM wparam,
                                                 LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32MonitorWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  return self->message(window, message, wparam, lparam);
}

LRESULT Win32MonitorWindow::message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // The handlers below may end the program, which takes this window with it: `host` is kept
  // in a local, and nothing of this object is touched once a handler ran.
  Win32Host& host = host_;
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      image_.paint(dc, paint.rcPaint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_SETCURSOR:
      if (LOWORD(lparam) == HTCLIENT) {
        SetCursor(cursor_);
        return TRUE;
      }
      break;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;  // the keys keep going to the saver window
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      pressed_buttons_ |= button_bit(message);
      SetCapture(window);
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      if ((pressed_buttons_ & button_bit(message)) != 0) {
        pressed_buttons_ = 0;
        ReleaseCapture();
        host.deliver([](Program& p) { saver_clicked(p); });
      }
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      const auto key = static_cast<std::int16_t>(wparam & 0xFFFF);
      const std::int16_t shift = shift_state();
      host.deliver([key, shift](Program& p) { saver_key_pressed(p, key, shift); });
      return 0;
    }
    case WM_SYSCHAR:
    case WM_SYSKEYUP:
      return 0;
    case WM_CLOSE:
      return 0;  // only the program closes it
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace nagiroo::win32
