// The pointer and the caret on Windows: where they are, moving the pointer, and keeping it
// inside a square of the screen where the window system drops that.
#pragma once

#include "platform/win32/windows_api.h"

#include <optional>

#include "program/pointer.h"

namespace nagiroo::win32 {

class Win32Pointer final : public PointerPosition, public PointerConfinement, public CaretPosition {
 public:
  // A tick's first look takes the position its timer message carries; any later one (after
  // a password check, say) asks the system.
  Point pointer_position() override;
  void move_pointer(std::int32_t x, std::int32_t y) override { SetCursorPos(x, y); }
  void confine_pointer(const Rect& rect) override;
  void release_pointer() override;
  Point caret_position() override;

  // Where the pointer was when the tick's message was taken, until the tick is over.
  void set_tick_position(std::optional<Point> at) { tick_position_ = at; }

  // The confinement lasts until it is released. Some systems (Wine among them) drop it when
  // the foreground window changes, as when the saver window comes up; it is put back then. A
  // look costs a call into the window system, so each tick looks only while the activation
  // is elsewhere or something may have undone it since the last look.
  void keep_confinement();
  // Looks now, and puts the confinement back where it was dropped.
  void check_confinement();
  // The saver's windows took or lost the activation (WM_ACTIVATEAPP).
  void set_active(bool active);
  // Something (a display change, another program's window) may have undone the confinement.
  void doubt_confinement() { confinement_in_doubt_ = true; }

 private:
  std::optional<Point> tick_position_;
  bool confined_ = false;  // a confinement is in force until release_pointer()
  RECT confinement_{};
  bool confinement_in_doubt_ = false;
  // This thread's windows hold the activation: the foreground cannot change, and with it the
  // confinement be dropped, without a message saying so.
  bool active_ = false;
};

}  // namespace nagiroo::win32
