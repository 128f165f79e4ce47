// The screen and its density as Windows tells them: the system's DPI, each monitor's, and the
// screen the saver covers.
#pragma once

#include "platform/win32/windows_api.h"

#include "program/session.h"

namespace nagiroo::win32 {

// The system's DPI across and down (GetDeviceCaps of the screen); 96 where it tells none.
double system_dpi_x();
double system_dpi_y();
// The effective DPI of `monitor`, where the system can tell it (Windows 8.1 on); the system's
// DPI elsewhere.
double monitor_dpi(HMONITOR monitor);
// The DPI `window` is drawn at: its own (Windows 10 version 1607 on), else that of the monitor
// it is on.
UINT window_dpi(HWND window);
// The outer size of a window of `style` and `ex_style` (no menu) whose client area is
// `client`, at `dpi`: the system's metrics for that DPI where it has them (Windows 10 version
// 1607 on), else its own, which are the system DPI's.
Size outer_size_for_dpi(Size client, DWORD style, DWORD ex_style, UINT dpi);
// GetSystemMetrics(`index`) at `dpi`: asked for that DPI where the system can (Windows 10
// version 1607 on), else scaled from the system DPI's.
int system_metric_for_dpi(int index, UINT dpi);

// The primary monitor, measured in twips at the system's DPI.
class Win32Screen final : public ScreenGeometry {
 public:
  Size screen_size() override;
  double twips_per_pixel_x() override { return 1440.0 / system_dpi_x(); }
  double twips_per_pixel_y() override { return 1440.0 / system_dpi_y(); }
};

}  // namespace nagiroo::win32
