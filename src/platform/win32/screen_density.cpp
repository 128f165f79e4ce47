#include "platform/win32/screen_density.h"

#include <shellscalingapi.h>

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

Size Win32Screen::screen_size() {
  return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

}  // namespace nagiroo::win32
