// The program's Host on Wayland, assembled from the parts of the run: the outputs and their
// windows (monitors.h), the saver window on the primary (saver_window.h), the desktop pictures
// from grim (desktop_pictures.h), the pointer (pointer.h), the claim and the end (session.h),
// the settings in the same INI file as on X11, and the loop that delivers the compositor's
// events to the program (input.h, event_dispatch.h).
//
// The compositor sizes, places and focuses fullscreen surfaces itself, a client draws into no
// other program's window, and the dialog runs on X11: those parts are absent.
#pragma once

#include "platform/linux_services/ini_settings_store.h"
#include "platform/posix/event_loop.h"
#include "platform/wayland/desktop_pictures.h"
#include "platform/wayland/event_dispatch.h"
#include "platform/wayland/input.h"
#include "platform/wayland/monitors.h"
#include "platform/wayland/pointer.h"
#include "platform/wayland/saver_window.h"
#include "platform/wayland/session.h"
#include "platform/wayland/wayland_display.h"
#include "program/host.h"
#include "startup/start_request.h"

namespace nagiroo::wayland {

class WaylandHost {
 public:
  // Connects to the compositor; throws ConnectionLost.
  explicit WaylandHost(StartMode mode);
  WaylandHost(const WaylandHost&) = delete;
  WaylandHost& operator=(const WaylandHost&) = delete;

  // The parts the program runs on, and the events that drive it.
  Host parts();
  FrontEndEvents& events() { return dispatch_; }

 private:
  // In the order they depend on each other; they go in the reverse order, the surfaces before
  // the loop and the loop before the connection.
  DisplayInput input_;
  WaylandDisplay display_{input_};
  posix::EventLoop loop_;
  linux_entry::IniSettingsStore settings_;
  WaylandPointer pointer_{display_};
  WaylandSession session_{loop_, pointer_};
  DesktopPictures desktops_{display_, loop_, session_};
  WaylandMonitors monitors_{display_, desktops_, session_};
  EventDispatch dispatch_{display_, loop_, input_, session_, monitors_};
  WaylandSaverWindow saver_window_{display_, monitors_, desktops_, session_, dispatch_};
};

}  // namespace nagiroo::wayland
