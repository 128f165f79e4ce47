/*
 * Lists the monitors by having EnumDisplayMonitors call add_monitor, which fills the vector passed
 * to it through the LPARAM. If that yields nothing, the primary screen's size stands in, so the
 * list has at least one entry.
 */
#include "platform/win32/monitors.h"

#include "platform/win32/screen_density.h"
#include "platform/win32/windows_api.h"

namespace nagiroo::win32 {
namespace {

BOOL CALLBACK add_monitor(HMONITOR handle, HDC, LPRECT, LPARAM list) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  // TRUE continues the enumeration: a monitor that cannot be queried is left out without losing
  // those after it.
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
                               scale_for_dpi(system_dpi_x())});
  }
  return monitors;
}

}  // namespace nagiroo::win32
