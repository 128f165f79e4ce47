/*
 * Reads the pointer and caret and holds the pointer in a rectangle. confinement_ remembers the
 * wanted rectangle, and the doubt flag and active_ decide whether keep_confinement() asks the
 * system at all.
 */
#include "platform/win32/pointer.h"

namespace nagiroo::win32 {

Point Win32Pointer::pointer_position() {
  // The tick's position is used up by the first call, so a second call in the same tick gets the
  // live position.
  if (tick_position_) {
    const Point at = *tick_position_;
    tick_position_.reset();
    return at;
  }
  POINT point{};
  GetCursorPos(&point);
  return {point.x, point.y};
}

Point Win32Pointer::caret_position() {
  POINT point{};
  GetCaretPos(&point);
  return {point.x, point.y};
}

void Win32Pointer::confine_pointer(const Rect& rect) {
  confinement_ = gdi_rect(rect);
  confined_ = true;
  confinement_in_doubt_ = true;
  ClipCursor(&confinement_);
}

void Win32Pointer::release_pointer() {
  confined_ = false;
  confinement_in_doubt_ = false;
  ClipCursor(nullptr);
}

void Win32Pointer::keep_confinement() {
  if (confined_ && (confinement_in_doubt_ || !active_)) check_confinement();
}

void Win32Pointer::check_confinement() {
  if (!confined_) return;
  confinement_in_doubt_ = false;
  RECT now{};
  GetClipCursor(&now);
  // The clip is set again only when the system's rectangle differs from the wanted one.
  if (!EqualRect(&now, &confinement_)) ClipCursor(&confinement_);
}

void Win32Pointer::set_active(bool active) {
  active_ = active;
  confinement_in_doubt_ = true;
}

}  // namespace nagiroo::win32
