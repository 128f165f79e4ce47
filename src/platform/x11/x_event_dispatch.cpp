#include "platform/x11/x_event_dispatch.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>

#include "platform/x11/own_window.h"
#include "program/program.h"
#include "saver/saver.h"

namespace nagiroo::x11 {
namespace {

// How often the monitors are looked at where no event tells of a change: RandR's monitors
// made by a client (xrandr --setmonitor) and Xinerama's heads come and go without one.
constexpr std::chrono::milliseconds kMonitorWatchInterval{500};
// The same look while nothing of the saver can be seen: the loop's only wake-up then.
constexpr std::chrono::milliseconds kUnseenWatchInterval{1000};

bool is_click_button(unsigned int button) {
  return button >= Button1 && button <= Button3;
}

}  // namespace

XEventDispatch::XEventDispatch(Display* display, posix::EventLoop& loop, const RunPlace& place,
                               X11Session& session, X11Pointer& pointer,
                               X11SaverWindow& saver_window, X11Monitors& monitors,
                               FltkDialogHost& dialogs)
    : loop_(loop),
      place_(place),
      session_(session),
      pointer_(pointer),
      saver_window_(saver_window),
      monitors_(monitors),
      dialogs_(dialogs),
      x_events_(
          display, loop, [this](XEvent& event) { handle_event(event); },
          [this] { after_events(); }) {
  loop_.serve_connection(x_events_);
}

bool XEventDispatch::finished() const {
  return session_.ended() || saver_window_.gone() || (program_ != nullptr && program_->ended);
}

void XEventDispatch::tick() {
  if (program_ == nullptr || finished()) return;
  saver_timer_ticked(*program_);
  if (finished()) loop_.quit();
}

void XEventDispatch::handle_event(XEvent& event) {
  if (program_ == nullptr || finished()) return;
  pointer_.observe(event);
  switch (event.type) {
    case Expose:
      saver_window_.repaint_exposed(event.xexpose);
      monitors_.repaint_exposed(event.xexpose);
      break;
    case KeyPress: {
      if (place_.hosted()) {
        // Dismissal belongs to the window's owner; a window of its own ends on q or Escape.
        const KeySym key = XLookupKeysym(&event.xkey, 0);
        if (place_.own_window() != nullptr && (key == XK_q || key == XK_Escape)) session_.end();
        break;
      }
      saver_key_pressed(*program_);
      break;
    }
    case ButtonRelease:
      // A click is a press and release of a button; the wheel's buttons do not click.
      if (!place_.hosted() && is_click_button(event.xbutton.button)) saver_clicked(*program_);
      break;
    case ConfigureNotify:
      // The settings program resizes its preview: the show starts again at the new size.
      if (place_.host_window_resized(event.xconfigure)) session_.request_restart();
      break;
    case ClientMessage:
      if (place_.own_window() != nullptr && place_.own_window()->is_close_request(event)) {
        session_.end();
      }
      break;
    case DestroyNotify:
      saver_window_.note_destroyed(event.xdestroywindow.window);
      break;
    case VisibilityNotify:
    case MapNotify:
    case UnmapNotify:
      saver_window_.observe_sight(event);
      monitors_.observe_sight(event);
      break;
    case MappingNotify:
      XRefreshKeyboardMapping(&event.xmapping);
      break;
    default:
      monitors_.note_event(event);
      break;
  }
  if (finished()) loop_.quit();
}

void XEventDispatch::after_events() {
  if (program_ == nullptr || finished()) return;
  follow_sight();
  // One change comes as several events: the monitors are looked at once for all of them.
  if (!monitors_.take_change()) return;
  monitors_changed(*program_);
  if (finished()) loop_.quit();
}

void XEventDispatch::follow_sight() {
  posix::SaverTimer& timer = saver_window_.timer();
  const bool seen = saver_window_.seen() || monitors_.any_window_seen();
  if (seen != timer.paused()) return;  // ticking while seen, or standing still while not
  if (seen) {
    timer.resume();
  } else {
    timer.pause();
    if (place_.full_screen()) pointer_unseen_ = pointer_.pointer_position();
  }
  if (place_.full_screen()) {
    loop_.set_watch(seen ? kMonitorWatchInterval : kUnseenWatchInterval, [this] { look(); });
  }
}

void XEventDispatch::look() {
  if (program_ == nullptr || finished()) return;
  monitors_changed(*program_);
  if (!finished() && saver_window_.timer().paused()) {
    // A move must still end the saver where the mouse mode says so: one tick to see it.
    const Point at = pointer_.pointer_position();
    if (at != pointer_unseen_) {
      pointer_unseen_ = at;
      saver_timer_ticked(*program_);
    }
  }
  if (finished()) loop_.quit();
}

int XEventDispatch::serve_events() {
  if (dialogs_.is_open()) {
    dialogs_.serve_while_open([this] { return finished(); });
    return session_.exit_code();
  }
  if (saver_window_.exists() && !finished()) return run_saver_window();
  return session_.exit_code();
}

int XEventDispatch::run_saver_window() {
  if (place_.full_screen()) {
    // Monitors added, removed or changed are covered or dropped within a second: at once
    // where the server tells, else at the next look.
    monitors_.hear_of_changes();
    loop_.set_watch(kMonitorWatchInterval, [this] { look(); });
  }
  loop_.run();
  return session_.exit_code();
}

}  // namespace nagiroo::x11
