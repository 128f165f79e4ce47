#include "platform/x11/x11_display.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace nagiroo::x11 {
namespace {

// The traps now open, innermost last. An error marks every trap opened before its request.
std::vector<ErrorTrap*> open_traps;

int forgiving_error_handler(Display* /*display*/, XErrorEvent* event) {
  for (ErrorTrap* trap : open_traps) trap->note_error(event->serial);
  return 0;
}

std::optional<std::string> text_property(Display* display, Window window, Atom property,
                                         Atom type) {
  Atom actual_type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actual_type, &format,
                         &items, &remaining, &data) != Success) {
    return std::nullopt;
  }
  std::optional<std::string> text;
  if (data != nullptr && format == 8 && actual_type != None) {
    text.emplace(reinterpret_cast<const char*>(data), items);
  }
  if (data != nullptr) XFree(data);
  return text;
}

std::vector<Window> client_list(Display* display, Window root) {
  std::vector<Window> windows;
  const Atom list = XInternAtom(display, "_NET_CLIENT_LIST", False);
  Atom actual_type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, root, list, 0, 65536, False, XA_WINDOW, &actual_type, &format,
                         &items, &remaining, &data) == Success &&
      data != nullptr) {
    if (format == 32) {
      const auto* ids = reinterpret_cast<const unsigned long*>(data);
      windows.assign(ids, ids + items);
    }
    XFree(data);
  }
  return windows;
}

std::vector<Window> root_children(Display* display, Window root) {
  std::vector<Window> windows;
  Window root_return = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, root, &root_return, &parent, &children, &count) != 0 &&
      children != nullptr) {
    windows.assign(children, children + count);
    XFree(children);
  }
  return windows;
}

}  // namespace

Connection::Connection() {
  display_ = XOpenDisplay(nullptr);
  if (display_ != nullptr) install_error_handlers();
}

Connection::~Connection() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

void install_error_handlers() {
  XSetErrorHandler(forgiving_error_handler);
}

ErrorTrap::ErrorTrap(Display* display) : display_(display), first_request_(NextRequest(display)) {
  open_traps.push_back(this);
}

ErrorTrap::~ErrorTrap() {
  XSync(display_, False);
  std::erase(open_traps, this);
}

bool ErrorTrap::failed() {
  XSync(display_, False);
  return failed_;
}

void ErrorTrap::note_error(unsigned long serial) {
  if (serial >= first_request_) failed_ = true;
}

std::optional<std::string> window_title(Display* display, Window window) {
  ErrorTrap trap(display);
  const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  auto title = text_property(display, window, net_wm_name, utf8);
  if (!title) title = text_property(display, window, XA_WM_NAME, AnyPropertyType);
  if (trap.failed()) return std::nullopt;
  return title;
}

void set_window_title(Display* display, Window window, std::string_view title) {
  const std::string text(title);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.c_str());
  const int length = static_cast<int>(text.size());
  XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace, bytes, length);
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                  XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace, bytes, length);
}

bool top_level_window_exists(Display* display, std::string_view title) {
  const Window root = DefaultRootWindow(display);
  std::vector<Window> candidates = client_list(display, root);
  const std::vector<Window> children = root_children(display, root);
  candidates.insert(candidates.end(), children.begin(), children.end());
  for (const Window window : candidates) {
    const auto name = window_title(display, window);
    if (name && *name == title) return true;
  }
  return false;
}

std::optional<WindowGeometry> window_geometry(Display* display, Window window) {
  ErrorTrap trap(display);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0 || trap.failed()) {
    return std::nullopt;
  }
  int x = 0;
  int y = 0;
  Window child = None;
  XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child);
  if (trap.failed()) return std::nullopt;
  const int border = attributes.border_width;
  return WindowGeometry{x - border, y - border, attributes.width + 2 * border,
                        attributes.height + 2 * border};
}

}  // namespace nagiroo::x11
