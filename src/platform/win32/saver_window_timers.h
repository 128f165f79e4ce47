// The timers of the saver window: their ids in WM_TIMER and how often the watches look.
#pragma once

#include "platform/win32/windows_api.h"

namespace nagiroo::win32 {

inline constexpr UINT_PTR kTickTimer = 1;
inline constexpr UINT_PTR kHostWatchTimer = 2;  // preview: notices the host window going away
inline constexpr UINT kHostWatchInterval = 250;
inline constexpr UINT_PTR kMonitorWatchTimer = 3;  // full screen: monitors that come, go or change
inline constexpr UINT kMonitorWatchInterval = 500;

}  // namespace nagiroo::win32
