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

// A GDI rectangle (by its edges, the right and bottom ones outside) as a Rect, and back.
inline Rect rect_of(const RECT& r) {
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}
inline RECT gdi_rect(const Rect& r) {
  return {r.x, r.y, r.right(), r.bottom()};
}

// The object a window was created for (CreateWindowEx's last argument), which its window
// procedure keeps from WM_NCCREATE on; null before that.
template <typename Owner>
Owner* window_owner(HWND window, UINT message, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  return reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace nagiroo::win32
