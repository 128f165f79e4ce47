// The saver window on Wayland: the fullscreen surface on the primary output, over its desktop
// picture, shown once its first frame is there.
#pragma once

#include <cstdint>

#include "platform/wayland/desktop_pictures.h"
#include "platform/wayland/monitors.h"
#include "program/saver_window.h"

namespace nagiroo::posix {
class EventLoop;
}

namespace nagiroo::wayland {

class EventDispatch;
class WaylandDisplay;
class WaylandSession;

// Hands its work to the monitors, desktop pictures, session and dispatcher, all held by reference,
// so they must outlive it.
class WaylandSaverWindow final : public SaverWindow, public WindowVisibility, public PointerShape {
 public:
  WaylandSaverWindow(WaylandDisplay& display, WaylandMonitors& monitors, DesktopPictures& desktops,
                     const WaylandSession& session, EventDispatch& dispatch)
      : display_(display),
        monitors_(monitors),
        desktops_(desktops),
        session_(session),
        dispatch_(dispatch),
        capture_(desktops, 0),
        sink_(monitors, 0) {}

  void create() override;
  void set_tick_interval(std::int16_t milliseconds) override;
  ScreenCapture& screen() override { return capture_; }
  FrameSink& image() override { return sink_; }

  void show() override;
  void hide() override;
  // No separate raise: the conditions of show() hold here too, so without a window or a first
  // frame, or once the session has finished, it does nothing.
  void show_on_top() override { show(); }

  void set_pointer(MousePointer pointer) override;

 private:
  WaylandDisplay& display_;
  WaylandMonitors& monitors_;
  DesktopPictures& desktops_;
  const WaylandSession& session_;
  EventDispatch& dispatch_;
  DesktopCapture capture_;
  OutputSink sink_;
  // Set in create() only after an output was found: a create() that threw for want of one can be
  // tried again, while a call after that point returns at once.
  bool created_ = false;
};

}  // namespace nagiroo::wayland
