#include "platform/x11/x11_pointer.h"

namespace nagiroo::x11 {

Point X11Pointer::pointer_position() {
  // Inside a host window the pointer is the host's business: it never ends the show.
  if (place_.hosted()) return {0, 0};
  const RootPointerPosition at = confinement_.position();
  return {at.x - place_.origin_x(), at.y - place_.origin_y()};
}

void X11Pointer::move_pointer(std::int32_t x, std::int32_t y) {
  if (place_.hosted()) return;
  warp_pointer(display_, x + place_.origin_x(), y + place_.origin_y());
}

void X11Pointer::confine_pointer(const Rect& rect) {
  if (place_.hosted()) return;  // the host window's owner looks after the pointer
  confinement_.confine(rect.x + place_.origin_x(), rect.y + place_.origin_y(), rect.w, rect.h,
                       None);
}

void X11Pointer::release_pointer() {
  confinement_.release();
}

void X11Pointer::focus() {
  if (place_.hosted()) return;  // the host keeps the keyboard
  keyboard_.grab(DefaultRootWindow(display_));
}

void X11Pointer::release() {
  keyboard_.release();
  confinement_.release();
}

}  // namespace nagiroo::x11
