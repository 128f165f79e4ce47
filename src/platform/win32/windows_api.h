// <windows.h> for the backend. The engine's raster operations share their names with the GDI
// macros; the macros go, and GDI calls take the engine's codes (`gdi_rop`).
#pragma once

#include <windows.h>

#undef SRCCOPY
#undef SRCERASE
#undef SRCINVERT

#include "engine/surface.h"

namespace nagiroo::win32 {

constexpr DWORD gdi_rop(Rop rop) {
  return static_cast<DWORD>(rop);
}

}  // namespace nagiroo::win32
