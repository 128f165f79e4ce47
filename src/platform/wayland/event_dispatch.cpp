#include "platform/wayland/event_dispatch.h"

#include "platform/wayland/input.h"
#include "platform/wayland/monitors.h"
#include "platform/wayland/session.h"
#include "platform/wayland/wayland_display.h"
#include "program/program.h"
#include "saver/saver.h"

namespace nagiroo::wayland {

EventDispatch::EventDispatch(WaylandDisplay& display, posix::EventLoop& loop, DisplayInput& input,
                             WaylandSession& session, WaylandMonitors& monitors)
    : display_(display), loop_(loop), input_(input), session_(session), monitors_(monitors) {
  loop_.serve_connection(connection_);
}

void EventDispatch::attach(Program& program) {
  program_ = &program;
  session_.attach(program);
}

int EventDispatch::serve_events() {
  if (saver_window_created_ && !session_.finished()) loop_.run();
  return 0;
}

void EventDispatch::saver_window_created() {
  saver_window_created_ = true;
  timer_.start(kSaverTimerFirstInterval);
}

void EventDispatch::hold_ticks_while_unseen() {
  const bool unseen = saver_shown_ && monitors_.all_unseen(std::chrono::steady_clock::now());
  if (unseen) {
    timer_.pause();
  } else {
    timer_.resume();
  }
}

void EventDispatch::after_handler() {
  if (session_.finished()) loop_.quit();
}

void EventDispatch::tick() {
  if (program_ == nullptr || session_.finished()) return;
  if (monitors_.close_requested()) {
    // The compositor or the user closed a saver surface: the run ends as asked.
    shutdown(*program_);
    after_handler();
    return;
  }
  // A frame the compositor cannot take yet comes at a later tick.
  if (!monitors_.wait_until_drawable() || session_.finished()) return;
  saver_timer_ticked(*program_);
  after_handler();
  hold_ticks_while_unseen();
}

void EventDispatch::serve_input() {
  for (const SaverInput each : input_.take_input()) {
    if (program_ == nullptr || session_.finished()) return;
    monitors_.wait_until_drawable();  // a key or a click ends the run: it goes ahead in any case
    if (each == SaverInput::key) {
      saver_key_pressed(*program_);
    } else {
      saver_clicked(*program_);
    }
    after_handler();
  }
}

void EventDispatch::serve_monitor_changes() {
  if (!saver_shown_ || program_ == nullptr || session_.finished()) return;
  // Both are taken: an output changed, or the compositor gave a surface another size.
  const bool outputs_changed = input_.take_monitors_changed();
  if (!monitors_.take_size_changes() && !outputs_changed) return;
  monitors_changed(*program_);
  after_handler();
}

int EventDispatch::LoopConnection::fd() const {
  return dispatch_.display_.fd();
}

posix::DisplayConnection::Wait EventDispatch::LoopConnection::prepare_wait() {
  const bool must_write = dispatch_.display_.prepare_wait();
  return {static_cast<short>(POLLIN | (must_write ? POLLOUT : 0)), false};
}

void EventDispatch::LoopConnection::serve(short revents) {
  // A hang-up still has its last messages to read; reading then tells that it is gone.
  dispatch_.display_.dispatch((revents & (POLLIN | POLLHUP | POLLERR)) != 0);
  // Once the saver window exists, what the messages brought goes to the program.
  if (dispatch_.loop_.running() && dispatch_.saver_window_created_) {
    dispatch_.serve_input();
    dispatch_.serve_monitor_changes();
    // A frame callback answered: a surface shows again.
    if (dispatch_.timer_.paused()) dispatch_.hold_ticks_while_unseen();
  }
}

}  // namespace nagiroo::wayland
