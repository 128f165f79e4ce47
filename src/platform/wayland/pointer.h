// The pointer on Wayland: where it would be, and holding it in place. Wayland tells no client
// where the pointer is, so its place is made up here from the relative motion over the saver's
// surfaces, starting where the program last put it.
#pragma once

#include <cstdint>

#include "engine/geometry.h"  // program/pointer.h uses it without including it
#include "program/pointer.h"

namespace nagiroo::wayland {

class WaylandDisplay;

class WaylandPointer final : public PointerPosition, public PointerConfinement {
 public:
  explicit WaylandPointer(WaylandDisplay& display) : display_(display) {}

  Point pointer_position() override;
  void move_pointer(std::int32_t x, std::int32_t y) override;
  void confine_pointer(const Rect& rect) override;
  void release_pointer() override;

  // The pointer moved by (dx, dy) over one of the saver's surfaces.
  void moved(double dx, double dy);

 private:
  WaylandDisplay& display_;
  double x_ = 0;
  double y_ = 0;
};

}  // namespace nagiroo::wayland
