// The monitors as Windows lists them.
#pragma once

#include <vector>

#include "program/monitors.h"

namespace nagiroo::win32 {

// The monitors of EnumDisplayMonitors, the primary first, each with the scale of its
// effective DPI (the system's DPI where Windows cannot tell a monitor's own).
std::vector<Monitor> display_monitors();

class Win32MonitorList final : public MonitorList {
 public:
  std::vector<Monitor> monitors() override { return display_monitors(); }
};

}  // namespace nagiroo::win32
