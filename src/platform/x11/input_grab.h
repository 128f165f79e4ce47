// Taking the keyboard and the pointer for the full-screen saver, and the invisible pointer.
#pragma once

#include <X11/Xlib.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace nagiroo::x11 {

// A pointer shape from a Windows cursor file (.cur), in black and white: pixels whose AND-mask
// bit is 1 are transparent. A file this code cannot read gives a pointer with no visible pixel
// at all.
Cursor cursor_from_cur(Display* display, std::span<const std::uint8_t> file);

// The pointer without a visible pixel that the saver's windows show: made from the embedded
// cursor file when first asked for, freed with this.
class InvisibleCursor {
 public:
  explicit InvisibleCursor(Display* display) : display_(display) {}
  ~InvisibleCursor();
  InvisibleCursor(const InvisibleCursor&) = delete;
  InvisibleCursor& operator=(const InvisibleCursor&) = delete;

  Cursor get();

 private:
  Display* display_;
  Cursor cursor_ = None;
};

// The pointer position on the screen.
struct RootPointerPosition {
  int x = 0;
  int y = 0;
};

// The pointer confined to a rectangle of the screen, with a pointer grab on the root window
// whose confine_to window is an input-only window covering exactly that rectangle. X has no
// other way to keep the pointer inside a rectangle.
class PointerConfinement {
 public:
  explicit PointerConfinement(Display* display) : display_(display) {}
  ~PointerConfinement() { release(); }
  PointerConfinement(const PointerConfinement&) = delete;
  PointerConfinement& operator=(const PointerConfinement&) = delete;

  // Grabs the pointer inside (x, y, width, height); the grab also delivers every click and
  // motion to this client. Retries for a short while when another client holds a grab.
  bool confine(int x, int y, int width, int height, Cursor cursor);
  // The pointer shape while the grab lasts (None: the root's default).
  void set_cursor(Cursor cursor);
  void release();
  bool active() const { return grabbed_; }
  // Called with every event of this client. On a motion it brings the pointer back when it got
  // out: the X server drops the confinement of a grab when another client merely asks for a
  // grab of its own, even though that request fails. Each pointer and key event tells where
  // the pointer is.
  void observe(const XEvent& event);
  // Where the pointer is. While the grab holds, every move reaches this client as an event, so
  // the position is known without asking the server; otherwise, or once something happened to
  // the area window (which would end the grab), it is asked for.
  RootPointerPosition position();

 private:
  bool grab_pointer();
  void keep(int x, int y);
  bool follows_pointer() const { return grabbed_ && !area_disturbed_; }

  Display* display_;
  Window area_ = None;
  std::array<int, 4> area_rect_{};
  Cursor cursor_ = None;
  bool grabbed_ = false;
  bool area_disturbed_ = false;  // another client unmapped, moved or destroyed the area window
  std::optional<RootPointerPosition> seen_;  // the position the latest event told
};

// Every key press goes to this client while it lives.
class KeyboardGrab {
 public:
  explicit KeyboardGrab(Display* display) : display_(display) {}
  ~KeyboardGrab() { release(); }
  KeyboardGrab(const KeyboardGrab&) = delete;
  KeyboardGrab& operator=(const KeyboardGrab&) = delete;

  bool grab(Window window);
  void release();

 private:
  Display* display_;
  bool grabbed_ = false;
};

RootPointerPosition pointer_position(Display* display);
void warp_pointer(Display* display, int x, int y);

}  // namespace nagiroo::x11
