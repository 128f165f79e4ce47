// The pointer over the canvas. A page can neither move nor confine the real pointer: the
// saver's pointer is one of its own, which the user's movements move; its shape is the
// canvas's cursor.
#pragma once

#include <cstdint>

#include "platform/web/page.h"
#include "program/pointer.h"
#include "program/saver_window.h"

namespace nagiroo::web {

class PagePointer final : public PointerPosition, public PointerShape {
 public:
  explicit PagePointer(PageCanvas canvas) : canvas_(canvas) {}
  // The user moved the pointer by (dx, dy) device pixels.
  void moved(int dx, int dy) {
    position_.x += dx;
    position_.y += dy;
  }

  Point pointer_position() override { return position_; }
  void move_pointer(std::int32_t x, std::int32_t y) override { position_ = {x, y}; }
  void set_pointer(MousePointer pointer) override;

 private:
  PageCanvas canvas_;
  Point position_{};
};

}  // namespace nagiroo::web
