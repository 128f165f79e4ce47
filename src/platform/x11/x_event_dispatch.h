// The event loop of a run on X11: X events, RandR's monitor changes, the saver window's ticks and
// the dialog's events reach the program's handlers.
#pragma once

#include <X11/Xlib.h>

#include "platform/posix/event_loop.h"
#include "platform/x11/fltk_dialog.h"
#include "platform/x11/run_place.h"
#include "platform/x11/x11_monitors.h"
#include "platform/x11/x11_pointer.h"
#include "platform/x11/x11_saver_window.h"
#include "platform/x11/x11_session.h"
#include "platform/x11/x_events.h"
#include "startup/run_program.h"

namespace nagiroo::x11 {

class XEventDispatch final : public FrontEndEvents {
 public:
  XEventDispatch(Display* display, posix::EventLoop& loop, const RunPlace& place,
                 X11Session& session, X11Pointer& pointer, X11SaverWindow& saver_window,
                 X11Monitors& monitors, FltkDialogHost& dialogs);

  void attach(Program& program) override { program_ = &program; }
  // After start_up: serves events until the program ends. Returns the exit code.
  int serve_events() override;
  // One tick of the saver window's timer.
  void tick();

 private:
  void handle_event(XEvent& event);
  // Once the events that came are handled: the monitors they changed are looked at.
  void after_events();
  int run_saver_window();
  bool finished() const;

  posix::EventLoop& loop_;
  const RunPlace& place_;
  X11Session& session_;
  X11Pointer& pointer_;
  X11SaverWindow& saver_window_;
  X11Monitors& monitors_;
  FltkDialogHost& dialogs_;
  XEvents x_events_;
  Program* program_ = nullptr;
};

}  // namespace nagiroo::x11
