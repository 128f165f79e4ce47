/*
 * Takes the pointer and keyboard grabs and builds the cursors shown with them. confine() maps an
 * input-only window over the wanted rectangle and grabs the pointer with that window as its limit.
 * The X events then have to go through observe(), which tracks the position, pulls a strayed
 * pointer back and notes a disturbed area window. release() gives up the grab and the window
 * together. confine() and KeyboardGrab::grab() block for up to about a second while they retry.
 */
#include "platform/x11/input_grab.h"

#include <time.h>

#include <algorithm>
#include <array>
#include <vector>

#include "assets/embedded_assets.h"
#include "engine/bmp_decoder.h"
#include "platform/x11/icon_file.h"
#include "platform/x11/x11_display.h"

namespace nagiroo::x11 {
namespace {

constexpr int kGrabAttempts = 40;  // 40 x 25 ms: a second for another grab to end
constexpr long kGrabRetryNanoseconds = 25'000'000;
constexpr unsigned int kPointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;

void pause_before_retry() {
  const timespec pause{0, kGrabRetryNanoseconds};
  nanosleep(&pause, nullptr);
}

}  // namespace

Cursor cursor_from_cur(Display* display, std::span<const std::uint8_t> file) {
  // A file that cannot be decoded becomes a single pixel of alpha 0, which gives an invisible
  // cursor instead of a failure.
  IconImage shape = decode_icon_file(file).value_or(IconImage{1, 1, 0, 0, {0}});
  const auto w = static_cast<unsigned int>(shape.width);
  const auto h = static_cast<unsigned int>(shape.height);
  // X bitmaps: rows of whole bytes, lowest bit leftmost.
  const std::size_t row_bytes = (w + 7) / 8;
  // Row bytes round up: a width of 33 takes (33 + 7) / 8 = 5 bytes.
  std::vector<char> source(row_bytes * h, 0);  // 1: white
  std::vector<char> mask(row_bytes * h, 0);    // 1: opaque
  for (std::size_t y = 0; y < h; ++y) {
    for (std::size_t x = 0; x < w; ++x) {
      const std::uint32_t p = shape.pixels[y * w + x];
      if ((p >> 24) == 0) continue;
      // Pixel x = 10 is bit 2, value 4, of byte 1 in its row.
      const auto bit = static_cast<char>(1U << (x % 8));
      mask[y * row_bytes + x / 8] = static_cast<char>(mask[y * row_bytes + x / 8] | bit);
      // The plain average of the three channels picks white or black: 255, 128, 0 gives 127 and
      // stays black.
      const unsigned brightness = ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3;
      if (brightness >= 128) {
        source[y * row_bytes + x / 8] = static_cast<char>(source[y * row_bytes + x / 8] | bit);
      }
    }
  }
  const Window root = DefaultRootWindow(display);
  Pixmap source_bitmap = XCreateBitmapFromData(display, root, source.data(), w, h);
  Pixmap mask_bitmap = XCreateBitmapFromData(display, root, mask.data(), w, h);
  XColor white{};
  white.red = white.green = white.blue = 0xFFFF;
  XColor black{};
  // X refuses a hotspot outside the shape with a BadMatch error, so it is clamped to the last
  // pixel.
  const auto hot_x = static_cast<unsigned int>(std::clamp(shape.hot_x, 0, shape.width - 1));
  const auto hot_y = static_cast<unsigned int>(std::clamp(shape.hot_y, 0, shape.height - 1));
  const Cursor cursor =
      XCreatePixmapCursor(display, source_bitmap, mask_bitmap, &white, &black, hot_x, hot_y);
  // The server no longer needs the bitmaps once the cursor exists. The caller owns the returned
  // cursor.
  XFreePixmap(display, source_bitmap);
  XFreePixmap(display, mask_bitmap);
  return cursor;
}

bool PointerConfinement::confine(int x, int y, int width, int height, Cursor cursor) {
  // Drops an earlier grab and area window first, so confining again does not leak them.
  release();
  area_rect_ = {x, y, width, height};
  area_disturbed_ = false;
  seen_.reset();
  cursor_ = cursor;
  XSetWindowAttributes attributes{};
  // Keeps the window manager from moving or decorating the area window.
  attributes.override_redirect = True;
  area_ = XCreateWindow(display_, DefaultRootWindow(display_), x, y,
                        static_cast<unsigned int>(width), static_cast<unsigned int>(height), 0, 0,
                        InputOnly, CopyFromParent, CWOverrideRedirect, &attributes);
  // The window has to be viewable before the grab, or X answers GrabNotViewable.
  XMapRaised(display_, area_);
  // Unmapped, moved off the screen or destroyed, the area window ends the grab.
  XSelectInput(display_, area_, StructureNotifyMask);
  XSync(display_, False);
  for (int attempt = 0; attempt < kGrabAttempts; ++attempt) {
    if (grab_pointer()) {
      grabbed_ = true;
      return true;
    }
    pause_before_retry();
  }
  // The area window stays mapped after a failure until release() runs.
  return false;
}

bool PointerConfinement::grab_pointer() {
  return XGrabPointer(display_, DefaultRootWindow(display_), False, kPointerEvents, GrabModeAsync,
                      GrabModeAsync, area_, cursor_, CurrentTime) == GrabSuccess;
}

// Positions are recorded only once position() has stored a first one in seen_.
void PointerConfinement::observe(const XEvent& event) {
  switch (event.type) {
    case MotionNotify:
      keep(event.xmotion.x_root, event.xmotion.y_root);
      if (seen_) seen_ = RootPointerPosition{event.xmotion.x_root, event.xmotion.y_root};
      break;
    case ButtonPress:
    case ButtonRelease:
      if (seen_) seen_ = RootPointerPosition{event.xbutton.x_root, event.xbutton.y_root};
      break;
    case KeyPress:
      if (seen_) seen_ = RootPointerPosition{event.xkey.x_root, event.xkey.y_root};
      break;
    case UnmapNotify:
    case ConfigureNotify:
    case DestroyNotify:
      if (area_ != None && event.xany.window == area_) area_disturbed_ = true;
      break;
    default:
      break;
  }
}

// The first call may cost a round trip to the server; while the pointer is followed, later ones
// answer from seen_.
RootPointerPosition PointerConfinement::position() {
  if (follows_pointer() && seen_) return *seen_;
  const RootPointerPosition at = pointer_position(display_);
  // From here on the grab's events keep it; those already queued come from before this
  // answer and end at the same place.
  if (follows_pointer()) seen_ = at;
  return at;
}

void PointerConfinement::keep(int x, int y) {
  if (!grabbed_) return;
  // The right and bottom edges are exclusive: with x 100 and width 200, 299 is inside and 300 is
  // not.
  const bool inside = x >= area_rect_[0] && y >= area_rect_[1] &&
                      x < area_rect_[0] + area_rect_[2] && y < area_rect_[1] + area_rect_[3];
  if (inside) return;
  // Grabbing again while holding the grab renews it and brings the pointer back in.
  grab_pointer();
  XFlush(display_);
}

void PointerConfinement::set_cursor(Cursor cursor) {
  // Stored as well as applied, because keep() grabs again with cursor_ and would otherwise bring
  // the old shape back.
  cursor_ = cursor;
  if (!grabbed_) return;
  XChangeActivePointerGrab(display_, kPointerEvents, cursor, CurrentTime);
  XFlush(display_);
}

void PointerConfinement::release() {
  if (grabbed_) XUngrabPointer(display_, CurrentTime);
  grabbed_ = false;
  seen_.reset();
  if (area_ != None) XDestroyWindow(display_, area_);
  area_ = None;
  // Waits until the server has handled the ungrab and the destruction.
  XSync(display_, False);
}

bool KeyboardGrab::grab(Window window) {
  // A grab already held stays on its first window, whatever window is passed now.
  if (grabbed_) return true;
  for (int attempt = 0; attempt < kGrabAttempts; ++attempt) {
    if (XGrabKeyboard(display_, window, False, GrabModeAsync, GrabModeAsync, CurrentTime) ==
        GrabSuccess) {
      grabbed_ = true;
      return true;
    }
    pause_before_retry();
  }
  return false;
}

void KeyboardGrab::release() {
  if (!grabbed_) return;
  XUngrabKeyboard(display_, CurrentTime);
  XSync(display_, False);
  grabbed_ = false;
}

InvisibleCursor::~InvisibleCursor() {
  if (cursor_ != None) XFreeCursor(display_, cursor_);
}

// Builds the cursor on first use and hands out the same one afterwards; this object frees it, so
// callers must not.
Cursor InvisibleCursor::get() {
  if (cursor_ == None) {
    std::span<const std::uint8_t> file;
    try {
      file = embedded_asset("cursor_invisible.cur");
    } catch (const PictureError&) {
      // An empty span gives a pointer without a visible pixel as well.
    }
    cursor_ = cursor_from_cur(display_, file);
  }
  return cursor_;
}

RootPointerPosition pointer_position(Display* display) {
  Window root = None;
  Window child = None;
  RootPointerPosition at;
  int window_x = 0;
  int window_y = 0;
  unsigned int buttons = 0;
  XQueryPointer(display, DefaultRootWindow(display), &root, &child, &at.x, &at.y, &window_x,
                &window_y, &buttons);
  return at;
}

void warp_pointer(Display* display, int x, int y) {
  // With None as the source window the move is unconditional, and x and y count from the root's
  // corner. An active confining grab still limits where the pointer lands.
  XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
  XFlush(display);
}

}  // namespace nagiroo::x11
