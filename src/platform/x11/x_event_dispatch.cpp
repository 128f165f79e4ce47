// The X11 Host's event loop: X events, RandR's monitor changes and the dialog's events reach the
// program's handlers.
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

#include <chrono>

#include "platform/x11/fltk_dialog.h"
#include "platform/x11/x11_host.h"
#include "program/program.h"
#include "saver/saver.h"

namespace nagiroo::x11 {
namespace {

// How often the monitors are looked at where no event tells of a change: RandR's monitors
// made by a client (xrandr --setmonitor) and Xinerama's heads come and go without one.
constexpr std::chrono::milliseconds kMonitorWatchInterval{500};

bool is_click_button(unsigned int button) {
  return button >= Button1 && button <= Button3;
}

}  // namespace

void X11Host::handle_event(XEvent& event) {
  if (program_ == nullptr || finished()) return;
  confinement_.observe(event);
  switch (event.type) {
    case Expose: {
      const Rect area{event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height};
      const unsigned long serial = event.xexpose.serial;
      if (event.xexpose.window == saver_window_) image_.repaint(area, serial);
      for (X11MonitorWindow* window : monitor_windows_) {
        if (event.xexpose.window == window->window()) window->repaint(area, serial);
      }
      break;
    }
    case KeyPress: {
      if (hosted()) {
        // Dismissal belongs to the window's owner; a window of its own ends on q or Escape.
        const KeySym key = XLookupKeysym(&event.xkey, 0);
        if (own_window_ != nullptr && (key == XK_q || key == XK_Escape)) ended_ = true;
        break;
      }
      saver_key_pressed(*program_);
      break;
    }
    case ButtonRelease:
      // A click is a press and release of a button; the wheel's buttons do not click.
      if (!hosted() && is_click_button(event.xbutton.button)) saver_clicked(*program_);
      break;
    case ConfigureNotify:
      // The settings program resizes its preview: the show starts again at the new size.
      if (hosted() && event.xconfigure.window == hosted_in_ &&
          (event.xconfigure.width != hosted_width_ || event.xconfigure.height != hosted_height_)) {
        restart_requested_ = true;
        ended_ = true;
      }
      break;
    case ClientMessage:
      if (own_window_ != nullptr && own_window_->is_close_request(event)) ended_ = true;
      break;
    case DestroyNotify:
      if (event.xdestroywindow.window == saver_window_ ||
          event.xdestroywindow.window == saver_window_parent_ ||
          (hosted() && event.xdestroywindow.window == hosted_in_)) {
        saver_window_gone_ = true;
      }
      break;
    case MappingNotify:
      XRefreshKeyboardMapping(&event.xmapping);
      break;
    default:
      if (randr_event_base_ >= 0 && (event.type == randr_event_base_ + RRScreenChangeNotify ||
                                     event.type == randr_event_base_ + RRNotify)) {
        XRRUpdateConfiguration(&event);
        monitors_may_have_changed_ = true;
      }
      break;
  }
  if (finished()) loop_.quit();
}

void X11Host::after_events() {
  // One change comes as several events: the monitors are looked at once for all of them.
  if (!monitors_may_have_changed_ || program_ == nullptr || finished()) return;
  monitors_may_have_changed_ = false;
  monitors_changed(*program_);
  if (finished()) loop_.quit();
}

void X11Host::hear_of_monitor_changes() {
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  if (!XRRQueryExtension(display_, &event_base, &error_base) ||
      XRRQueryVersion(display_, &major, &minor) == 0 || major < 1 || (major == 1 && minor < 2)) {
    return;
  }
  XRRSelectInput(display_, DefaultRootWindow(display_),
                 RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
  randr_event_base_ = event_base;
}

int X11Host::serve_events() {
  if (dialog_ && dialog_->is_open()) return run_dialog();
  if (saver_window_ != None && !finished()) return run_saver_window();
  return exit_code_.value_or(0);
}

int X11Host::run_saver_window() {
  if (full_screen_run()) {
    // Monitors added, removed or changed are covered or dropped within a second: at once
    // where the server tells, else at the next look.
    hear_of_monitor_changes();
    loop_.set_watch(kMonitorWatchInterval, [this] {
      if (program_ == nullptr || finished()) return;
      monitors_changed(*program_);
      if (finished()) loop_.quit();
    });
  }
  loop_.run();
  return exit_code_.value_or(0);
}

int X11Host::run_dialog() {
  while (dialog_->is_open() && !finished()) dialog_->wait();
  return exit_code_.value_or(0);
}

}  // namespace nagiroo::x11
