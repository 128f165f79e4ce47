/*
 * Manages an ordinary top-level window that, unlike an override-redirect one, is left to the
 * window manager. The constructor sets title, class, size hints and close protocol before show()
 * maps it, so the window manager finds them there. Events are read elsewhere and tested with
 * is_close_request().
 */
#include "platform/x11/own_window.h"

#include <X11/Xutil.h>

#include <chrono>
#include <thread>

#include "platform/x11/x11_display.h"

namespace nagiroo::x11 {

OwnWindow::OwnWindow(Display* display, int width, int height)
    : display_(display),
      wm_protocols_(XInternAtom(display, "WM_PROTOCOLS", False)),
      wm_delete_window_(XInternAtom(display, "WM_DELETE_WINDOW", False)) {
  const int screen = DefaultScreen(display_);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display_, screen);
  window_ = XCreateWindow(display_, RootWindow(display_, screen), 0, 0,
                          static_cast<unsigned int>(width), static_cast<unsigned int>(height), 0,
                          CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &attributes);
  set_window_title(display_, window_, kOwnWindowTitle);
  XClassHint class_hint{const_cast<char*>("nagiroo"), const_cast<char*>("Nagiroo")};
  XSetClassHint(display_, window_, &class_hint);
  XSizeHints size{};
  size.flags = PSize | PMinSize;
  size.width = width;
  size.height = height;
  size.min_width = 1;
  size.min_height = 1;
  XSetWMNormalHints(display_, window_, &size);
  // Announcing WM_DELETE_WINDOW makes the window manager send a message on closing instead of
  // cutting the client's connection.
  Atom protocols[] = {wm_delete_window_};
  XSetWMProtocols(display_, window_, protocols, 1);
}

OwnWindow::~OwnWindow() {
  ErrorTrap trap(display_);
  XDestroyWindow(display_, window_);
  // Brings in errors from the destruction while the trap is still in place.
  XSync(display_, False);
}

// XSync is not enough here, since a window manager may intercept the map request and map the
// window later. Polls every 10 ms and returns after 5 seconds even if the window is still not
// viewable.
void OwnWindow::show() {
  XMapRaised(display_, window_);
  XSync(display_, False);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, window_, &attributes) != 0 &&
        attributes.map_state == IsViewable) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool OwnWindow::is_close_request(const XEvent& event) const {
  // data.l is meaningful only in a message of format 32, so that is checked before reading it.
  return event.type == ClientMessage && event.xclient.window == window_ &&
         event.xclient.message_type == wm_protocols_ && event.xclient.format == 32 &&
         static_cast<Atom>(event.xclient.data.l[0]) == wm_delete_window_;
}

}  // namespace nagiroo::x11
