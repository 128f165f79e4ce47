// The pointer and the keyboard of a run on X11: where the pointer is, its square, and the
// keyboard grab that takes every key for the full-screen saver. In a window it was given the
// pointer and the keys are the window owner's business, and these leave them alone.
#pragma once

#include <X11/Xlib.h>

#include "platform/x11/input_grab.h"
#include "platform/x11/run_place.h"
#include "program/pointer.h"
#include "program/saver_window.h"

namespace nagiroo::x11 {

class X11Pointer final : public PointerPosition,
                         public nagiroo::PointerConfinement,
                         public KeyboardFocus {
 public:
  X11Pointer(Display* display, const RunPlace& place)
      : display_(display), place_(place), confinement_(display), keyboard_(display) {}

  Point pointer_position() override;
  void move_pointer(std::int32_t x, std::int32_t y) override;
  void confine_pointer(const Rect& rect) override;
  void release_pointer() override;
  // On the root window: a grab on the saver window would end when it is hidden.
  void focus() override;

  // Called with every event of this client (see x11::PointerConfinement::observe).
  void observe(const XEvent& event) { confinement_.observe(event); }
  // The pointer's shape while the confinement holds (None: the root's default).
  void set_cursor(Cursor cursor) { confinement_.set_cursor(cursor); }
  void release_keyboard() { keyboard_.release(); }
  // Gives up the keyboard and the pointer.
  void release();

 private:
  Display* display_;
  const RunPlace& place_;
  x11::PointerConfinement confinement_;
  KeyboardGrab keyboard_;
};

}  // namespace nagiroo::x11
