// The web front end's parts: the saver window is the page's canvas, the screen is the window
// the page fills (or the size it was asked for), the timer is the page's, the settings live
// in localStorage. A page has no windows of its own to show, place or focus, no other
// monitors, no preview, no one-copy claim (one run per page), no password and no native
// dialog (the settings form is the page's own): those parts are left out.
#pragma once

#include <optional>

#include "platform/web/desktop_picture.h"
#include "platform/web/local_storage_settings.h"
#include "platform/web/page_pointer.h"
#include "platform/web/page_saver_window.h"
#include "platform/web/page_screen.h"
#include "program/host.h"

namespace nagiroo {
struct Program;
}

namespace nagiroo::web {

class WebHost final : public ProgramEnd {
 public:
  // A run on `canvas`, the page's saver canvas or the form's preview.
  WebHost(PageCanvas canvas, const PageScreen& screen, const DesktopPicture& desktop)
      : display_(screen), saver_window_(canvas, desktop), pointer_(canvas) {}
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // The parts the program runs on.
  Host parts();

  // The timer: a due tick goes to the program (a late one is not made up); then the
  // milliseconds until the next is due, none while no timer runs.
  void serve_timer(Program& program);
  std::optional<double> milliseconds_to_tick() const;
  // The page's screen changed size or density: the saver's monitor follows.
  void page_resized(const PageScreen& screen) { display_.resized(screen); }
  // The pointer moved by (dx, dy) device pixels.
  void pointer_moved(int dx, int dy) { pointer_.moved(dx, dy); }
  bool ended() const { return ended_; }
  // The ticks serve_timer has delivered.
  int timer_ticks() const { return timer_ticks_; }

  void end_program() override { ended_ = true; }

 private:
  PageDisplay display_;
  PageSaverWindow saver_window_;
  PagePointer pointer_;
  LocalStorageSettings settings_;
  bool ended_ = false;
  int timer_ticks_ = 0;
};

}  // namespace nagiroo::web
