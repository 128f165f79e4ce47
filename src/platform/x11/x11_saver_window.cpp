#include "platform/x11/x11_saver_window.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <optional>

#include "program/translation.h"

namespace nagiroo::x11 {

X11SaverWindow::X11SaverWindow(Connection& connection, RunPlace& place, X11Session& session,
                               X11Pointer& pointer, InvisibleCursor& invisible_cursor,
                               posix::EventLoop& loop, std::function<void()> tick)
    : connection_(connection),
      display_(connection.display()),
      place_(place),
      session_(session),
      pointer_(pointer),
      invisible_cursor_(invisible_cursor),
      loop_(loop),
      timer_(loop, std::move(tick)),
      capture_(display_, place.origin_x(), place.origin_y()),
      helper_picture_(display_, place.hosted_in()),
      image_(display_) {}

X11SaverWindow::~X11SaverWindow() {
  image_.drop();
  if (window_ != None && !gone_) {
    ErrorTrap trap(display_);
    XDestroyWindow(display_, window_);
  }
  for (const Window cover : screen_covers_) {
    ErrorTrap trap(display_);
    XDestroyWindow(display_, cover);
  }
  XSync(display_, False);
}

ScreenCapture& X11SaverWindow::screen() {
  // In a window of its own or someone else's, the picture follows XScreenSaver's settings.
  if (place_.hosted()) return helper_picture_;
  return capture_;
}

void X11SaverWindow::create() {
  if (window_ != None) return;
  Window parent = DefaultRootWindow(display_);
  int width = connection_.screen_width();
  int height = connection_.screen_height();
  if (place_.full_screen()) {
    const Rect primary = place_.primary_area();
    width = primary.w;
    height = primary.h;
  }
  if (place_.hosted()) {
    parent = place_.hosted_in();
    if (place_.hosted_size()) {
      width = place_.hosted_size()->w;
      height = place_.hosted_size()->h;
    }
    place_.started_at(width, height);
  }
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = BlackPixel(display_, DefaultScreen(display_));
  attributes.event_mask = kSaverWindowEvents;
  width_ = width;
  height_ = height;
  window_ =
      XCreateWindow(display_, parent, place_.origin_x(), place_.origin_y(), window_side(width),
                    window_side(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
  set_window_title(display_, window_, kSaverCaption);
  XClassHint class_hint{const_cast<char*>("nagiroo"), const_cast<char*>("Nagiroo")};
  XSetClassHint(display_, window_, &class_hint);
  image_.attach(window_);
  XSync(display_, False);
  timer_.start(kSaverTimerFirstInterval);
}

void X11SaverWindow::set_tick_interval(std::int16_t milliseconds) {
  timer_.start(milliseconds);
}

void X11SaverWindow::embed(std::int32_t parent) {
  if (window_ == None) return;
  const auto parent_window = static_cast<Window>(parent);
  ErrorTrap trap(display_);
  XReparentWindow(display_, window_, parent_window, 0, 0);
  XSelectInput(display_, parent_window, StructureNotifyMask);
  if (parent <= 0 || trap.failed()) {
    // The window is gone or never was: nothing could ever show or end this preview.
    session_.no_window_to_show_in(tr_noop("/p {window}: no such window to show the preview in"));
    gone_ = true;
    loop_.quit();
    return;
  }
  parent_ = parent_window;
}

void X11SaverWindow::resize(Size size) {
  if (window_ == None) return;
  width_ = size.w;
  height_ = size.h;
  XResizeWindow(display_, window_, window_side(width_), window_side(height_));
}

void X11SaverWindow::move(Point top_left) {
  if (window_ == None) return;
  XMoveWindow(display_, window_, std::clamp(top_left.x + place_.origin_x(), -32768, 32767),
              std::clamp(top_left.y + place_.origin_y(), -32768, 32767));
}

void X11SaverWindow::show() {
  if (!exists()) return;
  XMapRaised(display_, window_);
  XSync(display_, False);
  image_.set_mapped(true);
}

void X11SaverWindow::hide() {
  if (!exists()) return;
  image_.set_mapped(false);
  XUnmapWindow(display_, window_);
  // The capture that may follow must see the screen without this window.
  XSync(display_, False);
}

void X11SaverWindow::set_pointer(MousePointer pointer) {
  // Inside someone else's window, or a window of its own, the pointer stays as its owner has it.
  if (window_ == None || place_.hosted()) return;
  if (pointer == MousePointer::invisible) {
    XDefineCursor(display_, window_, invisible_cursor_.get());
    pointer_.set_cursor(invisible_cursor_.get());
  } else {
    XUndefineCursor(display_, window_);
    pointer_.set_cursor(None);
  }
  XFlush(display_);
}

// The saver runs on the default screen, and the others go black. The pointer stays confined on
// the default screen, and the keyboard grab takes every key, so these windows need no input of
// their own.
void X11SaverWindow::cover_other_screens() {
  if (place_.hosted() || !screen_covers_.empty()) return;
  for (int screen = 0; screen < ScreenCount(display_); ++screen) {
    if (screen == DefaultScreen(display_)) continue;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display_, screen);
    const Window cover = XCreateWindow(
        display_, RootWindow(display_, screen), 0, 0, window_side(DisplayWidth(display_, screen)),
        window_side(DisplayHeight(display_, screen)), 0, CopyFromParent, InputOutput,
        CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display_, cover);
    screen_covers_.push_back(cover);
  }
}

void X11SaverWindow::show_on_top() {
  if (!exists()) return;
  cover_other_screens();
  XMapRaised(display_, window_);
  XRaiseWindow(display_, window_);
  XSync(display_, False);
  image_.set_mapped(true);
  image_.repaint(Rect{0, 0, width_, height_});
}

bool X11SaverWindow::window_bounds(std::int32_t window, Rect& rect) {
  const auto geometry =
      window > 0 ? window_geometry(display_, static_cast<Window>(window)) : std::nullopt;
  if (!geometry) {
    // Only the preview asks, and without its host window it has nowhere to show.
    session_.no_window_to_show_in(tr_noop("/p {window}: no such window to show the preview in"));
    return false;
  }
  for (int screen = 0; screen < ScreenCount(display_); ++screen) {
    if (static_cast<Window>(window) == RootWindow(display_, screen)) {
      // A preview over the whole screen that no window of its own holds: nothing would end it.
      session_.no_window_to_show_in(
          tr_noop("/p {window}: that is the root window; the preview needs a window to show in"));
      return false;
    }
  }
  rect = *geometry;
  return true;
}

void X11SaverWindow::present_still_picture(const Surface& picture) {
  image_.present(picture, picture.bounds());
}

void X11SaverWindow::repaint_exposed(const XExposeEvent& event) {
  if (event.window == window_) {
    image_.repaint(Rect{event.x, event.y, event.width, event.height}, event.serial);
  }
}

void X11SaverWindow::note_destroyed(Window window) {
  if (window == window_ || window == parent_ || (place_.hosted() && window == place_.hosted_in())) {
    gone_ = true;
  }
}

}  // namespace nagiroo::x11
