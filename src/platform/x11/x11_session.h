// A run's place in the X session: the one-copy claim, the end, and how the run ended (its exit
// code, and whether its host window's new size asks for it again).
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>

#include "platform/posix/event_loop.h"
#include "platform/x11/run_place.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_pointer.h"
#include "program/session.h"

namespace nagiroo::x11 {

class X11Session final : public ProgramEnd, public nagiroo::InstanceClaim {
 public:
  // `window_as_given` is the preview's window as the command line wrote it.
  X11Session(Display* display, const RunPlace& place, std::string window_as_given,
             posix::EventLoop& loop, X11Pointer& pointer)
      : display_(display),
        place_(place),
        window_as_given_(std::move(window_as_given)),
        loop_(loop),
        pointer_(pointer) {}

  // A run in a window it was given (XScreenSaver's, or as a hack in a window of its own) takes
  // no claim, like a preview: the daemon runs one per screen, and its settings program one
  // more in its preview.
  bool claim_single_instance() override;
  bool other_instance_running() override;
  void end_program() override;

  // The run ends without the program asking: a termination signal, or its window's owner.
  void end() { ended_ = true; }
  bool ended() const { return ended_; }
  // The host window changed size: the run ends, and the caller starts it again.
  void request_restart() {
    restart_requested_ = true;
    ended_ = true;
  }
  bool restart_requested() const { return restart_requested_; }

  // Says on standard error why /p has no window, `why` an English text of the catalogues with
  // {window} for the id given, and makes the run end with 1.
  void no_window_to_show_in(const char* why);
  int exit_code() const { return exit_code_.value_or(0); }

 private:
  Display* display_;
  const RunPlace& place_;
  std::string window_as_given_;
  posix::EventLoop& loop_;
  X11Pointer& pointer_;
  x11::InstanceClaim claim_;
  bool ended_ = false;
  bool restart_requested_ = false;
  std::optional<int> exit_code_;
};

}  // namespace nagiroo::x11
