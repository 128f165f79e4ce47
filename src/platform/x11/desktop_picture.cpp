#include "platform/x11/desktop_picture.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/posix/helper_process.h"
#include "platform/x11/window_image.h"
#include "platform/x11/x11_display.h"
#include "program/translation.h"

namespace nagiroo::x11 {
namespace {

constexpr const char* kHelperPath = "/usr/libexec/xscreensaver/xscreensaver-getimage";
// A picture from a large image folder can take a few seconds; a helper that hangs must not
// keep the animation from starting.
constexpr auto kHelperTimeout = std::chrono::seconds(20);

std::string hex_id(unsigned long id) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", id);
  return text;
}

}  // namespace

std::string desktop_picture_helper() {
  const char* helper = std::getenv("NAGIROO_GETIMAGE");
  return helper != nullptr && helper[0] != '\0' ? helper : kHelperPath;
}

std::string HelperDesktopPicture::run_helper(Pixmap pixmap) {
  const std::string helper = desktop_picture_helper();
  if (::access(helper.c_str(), X_OK) != 0) {
    return fill_in(tr("there is no {program}; the background is black"), {{"program", helper}});
  }
  // Its standard output goes nowhere; what it says on standard error reaches ours.
  posix::HelperProcess process({helper, hex_id(window_), hex_id(pixmap)}, {});
  if (process.start_error() != 0) {
    return fill_in(tr("cannot start {program}: {reason}; the background is black"),
                   {{"program", helper}, {"reason", std::strerror(process.start_error())}});
  }
  posix::HelperProcess* const helpers[] = {&process};
  switch (posix::wait_for_helpers(helpers, std::chrono::steady_clock::now() + kHelperTimeout,
                                  termination_fd_, posix::helper_done,
                                  ConnectionNumber(display_))) {
    case posix::HelperWaitEnd::ready:
      break;
    case posix::HelperWaitEnd::deadline_passed:
      return fill_in(tr("{program} did not finish within {seconds} s and was stopped; the "
                        "background is black"),
                     {{"program", helper}, {"seconds", std::to_string(kHelperTimeout.count())}});
    case posix::HelperWaitEnd::termination_signal:
      // The run ends: the helper and whatever it started go with it (the destructor).
      return fill_in(tr("asked to end while {program} ran; it was stopped"), {{"program", helper}});
    case posix::HelperWaitEnd::display_lost:
      // The run ends as on any lost display, at the next request; the helper goes first.
      display_lost_ = true;
      return {};
  }
  if (!process.succeeded()) {
    return fill_in(tr("{program} failed; the background is black"), {{"program", helper}});
  }
  return {};
}

void HelperDesktopPicture::capture_screen(Surface& into) {
  into.fill(kBlack);
  if (into.empty()) return;
  XWindowAttributes attributes{};
  {
    ErrorTrap trap(display_);
    if (XGetWindowAttributes(display_, window_, &attributes) == 0 || trap.failed()) return;
  }
  const auto width = static_cast<unsigned int>(into.width());
  const auto height = static_cast<unsigned int>(into.height());
  const Pixmap pixmap =
      XCreatePixmap(display_, window_, width, height, static_cast<unsigned int>(attributes.depth));
  // What the helper leaves undrawn (around a picture smaller than the window) stays black.
  XGCValues values{};
  values.foreground = BlackPixel(display_, DefaultScreen(display_));
  GC gc = XCreateGC(display_, pixmap, GCForeground, &values);
  XFillRectangle(display_, pixmap, gc, 0, 0, width, height);
  XFreeGC(display_, gc);
  XSync(display_, False);

  const std::string problem = run_helper(pixmap);
  if (display_lost_) {
    XSync(display_, False);  // Xlib ends the run here, as whenever the server goes
    return;
  }
  if (problem.empty()) {
    // An image of a pixmap carries no visual: its channels are those of the window's.
    read_rows(display_, pixmap, 0, 0, into.width(), into.height(), into, attributes.visual);
  } else {
    std::fprintf(stderr, "nagiroo: %s\n", problem.c_str());
  }
  XFreePixmap(display_, pixmap);
  XSync(display_, False);
}

}  // namespace nagiroo::x11
