// The pointer and the text caret, in screen pixels, as parts a system has or lacks
// (program/host.h).
#pragma once

#include <cstdint>

#include "engine/geometry.h"
#include "program/units.h"

namespace nagiroo {

// Where the pointer is, and moving it. Where a system cannot move the real pointer (a page), the
// saver's pointer is one of its own, which the user's movements move.
class PointerPosition {
 public:
  virtual ~PointerPosition() = default;
  virtual Point pointer_position() = 0;
  virtual void move_pointer(std::int32_t x, std::int32_t y) = 0;
};

// Keeping the pointer inside a square of the screen.
class PointerConfinement {
 public:
  virtual ~PointerConfinement() = default;
  // Keeps the pointer inside `rect` until release_pointer().
  virtual void confine_pointer(const Rect& rect) = 0;
  virtual void release_pointer() = 0;
};

// A system-wide text caret; the input watch compares it tick by tick. Without one the caret
// stays at (0, 0).
class CaretPosition {
 public:
  virtual ~CaretPosition() = default;
  virtual Point caret_position() = 0;
};

}  // namespace nagiroo
