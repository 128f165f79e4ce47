// The loop of the Wayland run and what it delivers to the program: the compositor's messages,
// then the keys and clicks they brought and the changed outputs; the saver window's ticks.
#pragma once

#include <functional>

#include "platform/posix/event_loop.h"
#include "platform/posix/saver_timer.h"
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
  // The saver window's ticks come every `milliseconds` from now on.
  void set_tick_interval(int milliseconds) { timer_.start(milliseconds); }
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
  // While the compositor draws none of the saver's surfaces the ticks stand still; they go on
  // once it draws one again.
  void hold_ticks_while_unseen();

  WaylandDisplay& display_;
  posix::EventLoop& loop_;
  DisplayInput& input_;
  WaylandSession& session_;
  WaylandMonitors& monitors_;
  LoopConnection connection_{*this};
  posix::SaverTimer timer_{loop_, [this] { tick(); }};
  Program* program_ = nullptr;
  bool saver_window_created_ = false;
  bool saver_shown_ = false;
};

}  // namespace nagiroo::wayland
