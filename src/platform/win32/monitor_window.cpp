#include "platform/win32/monitor_window.h"

#include <shellscalingapi.h>

#include "platform/win32/system_library.h"
#include "platform/win32/win32_host.h"

namespace nagiroo::win32 {
namespace {

constexpr wchar_t kMonitorWindowClass[] = L"NagirooMonitorWindow";

// GetDpiForMonitor, where shcore.dll has it (Windows 8.1 on).
using DpiForMonitor = HRESULT(WINAPI*)(HMONITOR, MONITOR_DPI_TYPE, UINT*, UINT*);

DpiForMonitor dpi_for_monitor() {
  static const DpiForMonitor function =
      system_function<DpiForMonitor>(L"shcore.dll", "GetDpiForMonitor");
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
  const Monitor monitor{rect_of(info.rcMonitor), scale_for_dpi(monitor_dpi(handle))};
  if ((info.dwFlags & MONITORINFOF_PRIMARY) != 0) {
    monitors.insert(monitors.begin(), monitor);
  } else {
    monitors.push_back(monitor);
  }
  return TRUE;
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
  window_class.style = CS_OWNDC;  // painted through GetDC every frame, as the saver window
  window_class.lpfnWndProc = window_proc;
  window_class.hInstance = instance;
  window_class.hCursor = nullptr;  // set in WM_SETCURSOR
  window_class.hbrBackground = nullptr;
  window_class.lpszClassName = kMonitorWindowClass;
  RegisterClassExW(&window_class);
}

Win32MonitorWindow::Win32MonitorWindow(Win32Host& host, const Monitor& monitor, HCURSOR cursor)
    : host_(host), area_(monitor.area), cursor_(cursor) {
  window_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE,
                            kMonitorWindowClass, L"", WS_POPUP, area_.x, area_.y, area_.w, area_.h,
                            nullptr, nullptr, host_.instance(), this);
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

Surface Win32MonitorWindow::capture_surface(int width, int height) {
  return surface_over(std::make_shared<DibImage>(width, height));
}

void Win32MonitorWindow::capture_screen(Surface& into) {
  capture_screen_into(into, area_.x, area_.y);
}

Surface Win32MonitorWindow::frame_surface(int width, int height) {
  return image_.frame_surface(width, height);
}

void Win32MonitorWindow::present(const Surface& frame, const Rect& changed) {
  image_.present(window_, frame, changed);
}

LRESULT CALLBACK Win32MonitorWindow::window_proc(HWND window, UINT message, WPARAM wparam,
                                                 LPARAM lparam) {
  auto* self = window_owner<Win32MonitorWindow>(window, message, lparam);
  if (self == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  return self->message(window, message, wparam, lparam);
}

LRESULT Win32MonitorWindow::message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // A click or key goes to the saver last: nothing of this object is touched after it.
  if (input_.take_click(host_, window, message)) return 0;
  if (SaverInput::take_key(host_, message)) return 0;
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      if (image_.get() != nullptr) image_.get()->paint(dc, paint.rcPaint);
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
    case WM_CLOSE:
      return 0;  // only the program closes it
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace nagiroo::win32
