#include "platform/wayland/saver_window.h"

#include "platform/posix/event_loop.h"
#include "platform/wayland/event_dispatch.h"
#include "platform/wayland/session.h"
#include "platform/wayland/wayland_display.h"
#include "program/translation.h"

namespace nagiroo::wayland {

void WaylandSaverWindow::create() {
  if (created_) return;
  if (display_.primary_output() == nullptr) {
    throw ConnectionLost(tr("the Wayland compositor has no output"));
  }
  created_ = true;
  monitors_.window_on(0);
  display_.roundtrip();  // its first configure, and the scale the compositor prefers for it
  dispatch_.saver_window_created();
}

void WaylandSaverWindow::set_tick_interval(std::int16_t milliseconds) {
  dispatch_.set_tick_interval(milliseconds);
}

void WaylandSaverWindow::show() {
  // A surface appears with its first frame: until the saver has drawn one, nothing shows.
  OutputWindow* window = monitors_.existing_window(0);
  if (window == nullptr || !window->has_frame() || session_.finished()) return;
  dispatch_.set_saver_shown(true);
  desktops_.set_up_over();
  window->show();
}

void WaylandSaverWindow::hide() {
  dispatch_.set_saver_shown(false);
  OutputWindow* window = monitors_.existing_window(0);
  if (window == nullptr) return;
  if (!window->mapped()) {
    window->hide();
    return;
  }
  // Off the screen for real, so that a desktop picture taken now shows the desktop; the next
  // frame comes in a new surface.
  monitors_.drop_window(window->output().global, window);
  display_.roundtrip();
}

void WaylandSaverWindow::set_pointer(MousePointer pointer) {
  display_.hide_pointer(pointer == MousePointer::invisible);
}

}  // namespace nagiroo::wayland
