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
  // While nothing of the saver can be seen its timer stands still, and the monitors are looked
  // at less often; it goes on once any of it shows again.
  void follow_sight();
  // The look at the monitors where no event tells of a change; while nothing can be seen, also
  // at the pointer, whose moves the stopped ticks would not watch.
  void look();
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
  Point pointer_unseen_{};  // where the pointer was at the latest look while nothing was seen
};

}  // namespace nagiroo::x11
