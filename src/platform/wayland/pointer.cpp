#include "platform/wayland/pointer.h"

#include <cmath>

#include "platform/wayland/wayland_display.h"

namespace nagiroo::wayland {

Point WaylandPointer::pointer_position() {
  return {static_cast<std::int32_t>(std::lround(x_)), static_cast<std::int32_t>(std::lround(y_))};
}

void WaylandPointer::move_pointer(std::int32_t x, std::int32_t y) {
  x_ = x;
  y_ = y;
}

void WaylandPointer::confine_pointer(const Rect& /*rect*/) {
  // Wayland confines to a surface, not to a square of the screen: the pointer is held where
  // it is over the saver's surfaces.
  display_.lock_pointer(true);
}

void WaylandPointer::release_pointer() {
  display_.lock_pointer(false);
}

void WaylandPointer::moved(double dx, double dy) {
  // The next tick sees the pointer elsewhere, as it would on a system that tells where it is.
  x_ += dx;
  y_ += dy;
}

}  // namespace nagiroo::wayland
