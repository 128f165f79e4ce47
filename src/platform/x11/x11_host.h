// The program's Host on X11, assembled from the objects of a run: where it draws, the pointer
// and the keyboard, the session, the saver window, the monitors, the FLTK dialog, the settings
// in an INI file, and the event loop that drives them.
#pragma once

#include <string>

#include "platform/linux_services/ini_settings_store.h"
#include "platform/posix/event_loop.h"
#include "platform/x11/fltk_dialog.h"
#include "platform/x11/hosted_window.h"
#include "platform/x11/input_grab.h"
#include "platform/x11/run_place.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_monitors.h"
#include "platform/x11/x11_pointer.h"
#include "platform/x11/x11_saver_window.h"
#include "platform/x11/x11_session.h"
#include "platform/x11/x_event_dispatch.h"
#include "program/host.h"
#include "startup/start_request.h"

namespace nagiroo::x11 {

class X11Host {
 public:
  // `mode` is the start's; `host_window_text` its window as the command line wrote it.
  X11Host(Connection& connection, StartMode mode, std::string host_window_text,
          AnimationWindow animation = {});
  ~X11Host();
  X11Host(const X11Host&) = delete;
  X11Host& operator=(const X11Host&) = delete;

  // The parts the program runs on: X11 has no caret, no focus holder and no password of its own.
  Host parts();
  FrontEndEvents& events() { return dispatch_; }
  // Whether the run ended because its window changed size: the caller starts it again.
  bool restart_requested() const { return session_.restart_requested(); }

 private:
  posix::EventLoop loop_;
  RunPlace place_;
  X11Pointer pointer_;
  X11Session session_;
  InvisibleCursor invisible_cursor_;
  X11SaverWindow saver_window_;
  X11Monitors monitors_;
  FltkDialogHost dialogs_;
  linux_entry::IniSettingsStore settings_;
  XEventDispatch dispatch_;
};

}  // namespace nagiroo::x11
