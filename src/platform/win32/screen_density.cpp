/*
 * Answers questions of DPI and size with the newest call the system has, falling back from window
 * to monitor to the whole screen. The newer functions are looked up by name at run time and kept
 * in function-local statics, so each lookup happens once and a null result selects the older path.
 */
#include "platform/win32/screen_density.h"

#include <shellscalingapi.h>

#include <cmath>

#include "platform/win32/system_library.h"

namespace nagiroo::win32 {
namespace {

double device_dpi(int axis) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, axis);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96.0;
}

// GetDpiForMonitor, where shcore.dll has it (Windows 8.1 on).
using DpiForMonitor = HRESULT(WINAPI*)(HMONITOR, MONITOR_DPI_TYPE, UINT*, UINT*);

DpiForMonitor dpi_for_monitor() {
  static const DpiForMonitor function =
      system_function<DpiForMonitor>(L"shcore.dll", "GetDpiForMonitor");
  return function;
}

// The calls of Windows 10 version 1607 on, where user32.dll has them.
using DpiForWindow = UINT(WINAPI*)(HWND);
using AdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
using MetricsForDpi = int(WINAPI*)(int, UINT);

template <typename Fn>
Fn user32_function(const char* name) {
  return system_function<Fn>(L"user32.dll", name);
}

}  // namespace

double system_dpi_x() {
  return device_dpi(LOGPIXELSX);
}

double system_dpi_y() {
  return device_dpi(LOGPIXELSY);
}

double monitor_dpi(HMONITOR monitor) {
  UINT x = 0;
  UINT y = 0;
  if (const DpiForMonitor function = dpi_for_monitor();
      function != nullptr && SUCCEEDED(function(monitor, MDT_EFFECTIVE_DPI, &x, &y)) && x > 0) {
    return x;
  }
  return system_dpi_x();
}

UINT window_dpi(HWND window) {
  static const auto for_window = user32_function<DpiForWindow>("GetDpiForWindow");
  if (for_window != nullptr) {
    // GetDpiForWindow returns 0 for an invalid window; the nearest monitor's DPI answers then.
    if (const UINT dpi = for_window(window); dpi > 0) return dpi;
  }
  return static_cast<UINT>(monitor_dpi(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST)));
}

Size outer_size_for_dpi(Size client, DWORD style, DWORD ex_style, UINT dpi) {
  static const auto adjust = user32_function<AdjustForDpi>("AdjustWindowRectExForDpi");
  RECT outer{0, 0, client.w, client.h};
  if (adjust == nullptr || !adjust(&outer, style, FALSE, ex_style, dpi)) {
    // The fallback starts again from the bare client size, so that nothing the first attempt left
    // in the rectangle is counted.
    outer = {0, 0, client.w, client.h};
    AdjustWindowRectEx(&outer, style, FALSE, ex_style);
  }
  // Left and top come out negative where there is a frame: with borders of 8, a client width of
  // 320 spans -8 to 328, which is 336.
  return {outer.right - outer.left, outer.bottom - outer.top};
}

int system_metric_for_dpi(int index, UINT dpi) {
  static const auto for_dpi = user32_function<MetricsForDpi>("GetSystemMetricsForDpi");
  if (for_dpi != nullptr) return for_dpi(index, dpi);
  // Scaled in floating point and rounded: a metric of 17 at 144 DPI, with a system DPI of 96, is
  // 25.5 and becomes 26.
  return static_cast<int>(
      std::lround(GetSystemMetrics(index) * static_cast<double>(dpi) / system_dpi_x()));
}

Size Win32Screen::screen_size() {
  return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

}  // namespace nagiroo::win32
