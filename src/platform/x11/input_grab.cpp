#include "platform/x11/input_grab.h"

#include <time.h>

#include <algorithm>
#include <array>
#include <vector>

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

std::uint32_t read_u32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t read_u16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// The shape of the first image of a .cur file as X bitmaps (1 = set), rows from the top.
struct PointerShape {
  int width = 0;
  int height = 0;
  int hot_x = 0;
  int hot_y = 0;
  std::vector<std::uint8_t> source;  // 1 where the pointer shows white
  std::vector<std::uint8_t> mask;    // 1 where the pointer is opaque
};

bool decode_cur(std::span<const std::uint8_t> file, PointerShape& shape) {
  if (file.size() < 6 + 16 || read_u16(file, 0) != 0 || read_u16(file, 2) != 2 ||
      read_u16(file, 4) == 0) {
    return false;
  }
  shape.hot_x = read_u16(file, 6 + 4);
  shape.hot_y = read_u16(file, 6 + 6);
  const std::size_t size = read_u32(file, 6 + 8);
  const std::size_t offset = read_u32(file, 6 + 12);
  if (offset > file.size() || size > file.size() - offset || size < 40) return false;
  const auto dib = file.subspan(offset, size);
  const std::uint32_t header = read_u32(dib, 0);
  const auto width = static_cast<std::int32_t>(read_u32(dib, 4));
  const auto double_height = static_cast<std::int32_t>(read_u32(dib, 8));
  const std::uint16_t bits = read_u16(dib, 14);
  if (header < 40 || header > dib.size() || width <= 0 || width > 256 || double_height <= 0 ||
      double_height > 512 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) {
    return false;
  }
  shape.width = width;
  shape.height = double_height / 2;
  std::size_t palette = bits <= 8 ? std::size_t{1} << bits : 0;
  if (const std::uint32_t used = read_u32(dib, 32); bits <= 8 && used != 0 && used < palette) {
    palette = used;
  }
  const std::size_t colour_stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
  const std::size_t mask_stride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
  const auto w = static_cast<std::size_t>(shape.width);
  const auto h = static_cast<std::size_t>(shape.height);
  const std::size_t colours_at = header + palette * 4;
  const std::size_t mask_at = colours_at + colour_stride * h;
  if (mask_at + mask_stride * h > dib.size()) return false;

  const auto brightness = [&](std::size_t x, std::size_t row) -> unsigned {
    const std::size_t at = colours_at + row * colour_stride;
    std::uint32_t rgb = 0;
    if (bits >= 24) {
      const std::size_t p = at + x * (bits / 8);
      rgb = static_cast<std::uint32_t>(dib[p] + dib[p + 1] + dib[p + 2]);
      return rgb / 3;
    }
    const std::size_t bit = x * bits;
    const unsigned index =
        (dib[at + bit / 8] >> (8 - bits - static_cast<unsigned>(bit % 8))) & ((1U << bits) - 1);
    if (index >= palette) return 0;
    const std::size_t entry = header + index * 4;
    return (static_cast<unsigned>(dib[entry]) + dib[entry + 1] + dib[entry + 2]) / 3;
  };

  const std::size_t x_bytes = (w + 7) / 8;
  shape.source.assign(x_bytes * h, 0);
  shape.mask.assign(x_bytes * h, 0);
  for (std::size_t y = 0; y < h; ++y) {
    const std::size_t row = h - 1 - y;  // stored bottom-up
    for (std::size_t x = 0; x < w; ++x) {
      const bool transparent = (dib[mask_at + row * mask_stride + x / 8] >> (7 - x % 8)) & 1;
      if (transparent) continue;
      shape.mask[y * x_bytes + x / 8] |= static_cast<std::uint8_t>(1U << (x % 8));
      if (brightness(x, row) >= 128) {
        shape.source[y * x_bytes + x / 8] |= static_cast<std::uint8_t>(1U << (x % 8));
      }
    }
  }
  return true;
}

}  // namespace

Cursor cursor_from_cur(Display* display, std::span<const std::uint8_t> file) {
  PointerShape shape;
  if (!decode_cur(file, shape)) {
    shape = PointerShape{1, 1, 0, 0, {0}, {0}};
  }
  const Window root = DefaultRootWindow(display);
  const auto w = static_cast<unsigned int>(shape.width);
  const auto h = static_cast<unsigned int>(shape.height);
  Pixmap source = XCreateBitmapFromData(display, root,
                                        reinterpret_cast<const char*>(shape.source.data()), w, h);
  Pixmap mask =
      XCreateBitmapFromData(display, root, reinterpret_cast<const char*>(shape.mask.data()), w, h);
  XColor white{};
  white.red = white.green = white.blue = 0xFFFF;
  XColor black{};
  const auto hot_x = static_cast<unsigned int>(std::min(shape.hot_x, shape.width - 1));
  const auto hot_y = static_cast<unsigned int>(std::min(shape.hot_y, shape.height - 1));
  const Cursor cursor = XCreatePixmapCursor(display, source, mask, &white, &black, hot_x, hot_y);
  XFreePixmap(display, source);
  XFreePixmap(display, mask);
  return cursor;
}

bool PointerConfinement::confine(int x, int y, int width, int height, Cursor cursor) {
  release();
  area_rect_ = {x, y, width, height};
  cursor_ = cursor;
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  area_ = XCreateWindow(display_, DefaultRootWindow(display_), x, y,
                        static_cast<unsigned int>(width), static_cast<unsigned int>(height), 0, 0,
                        InputOnly, CopyFromParent, CWOverrideRedirect, &attributes);
  XMapRaised(display_, area_);
  XSync(display_, False);
  for (int attempt = 0; attempt < kGrabAttempts; ++attempt) {
    if (grab_pointer()) {
      grabbed_ = true;
      return true;
    }
    pause_before_retry();
  }
  return false;
}

bool PointerConfinement::grab_pointer() {
  return XGrabPointer(display_, DefaultRootWindow(display_), False, kPointerEvents, GrabModeAsync,
                      GrabModeAsync, area_, cursor_, CurrentTime) == GrabSuccess;
}

void PointerConfinement::keep(int x, int y) {
  if (!grabbed_) return;
  const bool inside = x >= area_rect_[0] && y >= area_rect_[1] &&
                      x < area_rect_[0] + area_rect_[2] && y < area_rect_[1] + area_rect_[3];
  if (inside) return;
  // Grabbing again while holding the grab renews it and brings the pointer back in.
  grab_pointer();
  XFlush(display_);
}

void PointerConfinement::set_cursor(Cursor cursor) {
  cursor_ = cursor;
  if (!grabbed_) return;
  XChangeActivePointerGrab(display_, kPointerEvents, cursor, CurrentTime);
  XFlush(display_);
}

void PointerConfinement::release() {
  if (grabbed_) XUngrabPointer(display_, CurrentTime);
  grabbed_ = false;
  if (area_ != None) XDestroyWindow(display_, area_);
  area_ = None;
  XSync(display_, False);
}

bool KeyboardGrab::grab(Window window) {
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

PointerPosition pointer_position(Display* display) {
  Window root = None;
  Window child = None;
  PointerPosition at;
  int window_x = 0;
  int window_y = 0;
  unsigned int buttons = 0;
  XQueryPointer(display, DefaultRootWindow(display), &root, &child, &at.x, &at.y, &window_x,
                &window_y, &buttons);
  return at;
}

void warp_pointer(Display* display, int x, int y) {
  XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
  XFlush(display);
}

}  // namespace nagiroo::x11
