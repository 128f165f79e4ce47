// The loop of the Wayland run and what it delivers to the program: the compositor's messages,
// then the keys and clicks they brought and the changed outputs; the saver window's ticks.
#pragma once

#include <functional>

#include "platform/posix/event_loop.h"
#include "startup/run_program.h"

namespace nagiroo::wayland {

class DisplayInput;
class WaylandDisplay;
class WaylandMonitors;
class WaylandSession;

class EventDispatch final : public FrontEndEvents {
 public:
  EventDispatch(WaylandDisplay& display, posix::EventLoop& loop, DisplayInput& input,
                WaylandSession& session, WaylandMonitors& monitors);

  void attach(Program& program) override;
  // After start_up: serves events until the program ends. Returns the exit code.
  int serve_events() override;

  // The saver window exists: its ticks start, and the input goes to the program.
  void saver_window_created();
  // Whether the saver window shows: changed outputs reach the program only while it does.
  void set_saver_shown(bool shown) { saver_shown_ = shown; }

 private:
  // The compositor's connection as the loop serves it.
  class LoopConnection final : public posix::DisplayConnection {
   public:
    explicit LoopConnection(EventDispatch& dispatch) : dispatch_(dispatch) {}
    int fd() const override;
    Wait prepare_wait() override;
    void serve(short revents) override;

   private:
    EventDispatch& dispatch_;
  };

  void tick();
  void serve_input();
  void serve_monitor_changes();
  void after_handler();

  WaylandDisplay& display_;
  posix::EventLoop& loop_;
  DisplayInput& input_;
  WaylandSession& session_;
  WaylandMonitors& monitors_;
  LoopConnection connection_{*this};
  Program* program_ = nullptr;
  bool saver_window_created_ = false;
  bool saver_shown_ = false;
};

}  // namespace nagiroo::wayland
