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

// The primary monitor, measured in twips at the system's DPI.
class Win32Screen final : public ScreenGeometry {
 public:
  Size screen_size() override;
  double twips_per_pixel_x() override { return 1440.0 / system_dpi_x(); }
  double twips_per_pixel_y() override { return 1440.0 / system_dpi_y(); }
};

}  // namespace nagiroo::win32
