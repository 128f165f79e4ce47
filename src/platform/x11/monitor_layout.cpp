/*
 * Finds the monitor rectangles by trying RandR, then Xinerama, then the size of the whole screen,
 * and reads the user's text density from the X resources. The two query helpers return an empty
 * list when their extension cannot answer, which is what makes server_monitors move on to the next
 * source.
 */
#include "platform/x11/monitor_layout.h"

#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/x11/x11_display.h"

namespace nagiroo::x11 {
namespace {

std::vector<Rect> randr_monitors(Display* display) {
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  // XRRGetMonitors needs RandR 1.5: version 1.4 is turned away here, 1.5 and 2.0 pass.
  if (!XRRQueryExtension(display, &event_base, &error_base) ||
      XRRQueryVersion(display, &major, &minor) == 0 || major < 1 || (major == 1 && minor < 5)) {
    return {};
  }
  int count = 0;
  XRRMonitorInfo* listed = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
  std::vector<Rect> monitors;
  if (listed == nullptr) return monitors;
  for (int i = 0; i < count; ++i) {
    const XRRMonitorInfo& info = listed[i];
    const Rect area{info.x, info.y, info.width, info.height};
    if (info.primary != 0) {
      // Inserting at the front puts the primary first and leaves the others in the server's order.
      monitors.insert(monitors.begin(), area);
    } else {
      monitors.push_back(area);
    }
  }
  XRRFreeMonitors(listed);
  return monitors;
}

std::vector<Rect> xinerama_heads(Display* display) {
  int event_base = 0;
  int error_base = 0;
  if (!XineramaQueryExtension(display, &event_base, &error_base) || !XineramaIsActive(display)) {
    return {};
  }
  int count = 0;
  XineramaScreenInfo* heads = XineramaQueryScreens(display, &count);
  std::vector<Rect> monitors;
  if (heads == nullptr) return monitors;
  for (int i = 0; i < count; ++i) {
    monitors.push_back({heads[i].x_org, heads[i].y_org, heads[i].width, heads[i].height});
  }
  XFree(heads);
  return monitors;
}

}  // namespace

std::vector<Rect> server_monitors(Display* display) {
  ErrorTrap trap(display);
  std::vector<Rect> monitors = randr_monitors(display);
  if (monitors.empty()) monitors = xinerama_heads(display);
  // Must run before the emptiness test, so that a list of nothing but zero-sized areas also ends
  // in the whole screen.
  std::erase_if(monitors, [](const Rect& area) { return area.w <= 0 || area.h <= 0; });
  // An X error during the queries discards even a list that has entries.
  if (monitors.empty() || trap.failed()) {
    const int screen = DefaultScreen(display);
    monitors = {{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)}};
  }
  return monitors;
}

std::optional<double> resource_dpi(Display* display) {
  const auto text = text_property(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER,
                                  XA_STRING, kLargeProperty);
  if (!text) return std::nullopt;
  XrmInitialize();
  XrmDatabase database = XrmGetStringDatabase(text->c_str());
  if (database == nullptr) return std::nullopt;
  std::optional<double> dpi;
  char* type = nullptr;
  XrmValue value{};
  if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) != 0 && value.addr != nullptr) {
    // Copies the value with its length bounded by value.size; the original belongs to the database
    // destroyed below.
    const std::string number(value.addr, strnlen(value.addr, value.size));
    char* end = nullptr;
    const double parsed = std::strtod(number.c_str(), &end);
    // strtod stops at the first character that is no part of a number, so "96 dpi" gives 96, while
    // text without a leading number leaves `end` at the start.
    if (end != number.c_str() && parsed > 0) dpi = parsed;
  }
  XrmDestroyDatabase(database);
  return dpi;
}

}  // namespace nagiroo::x11
