// The saver window on a page: the canvas, over the desktop picture, with a timer the page's
// script fires.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/web/canvas_image.h"
#include "platform/web/desktop_picture.h"
#include "program/saver_window.h"
#include "program/tick_schedule.h"

namespace nagiroo::web {

class PageSaverWindow final : public SaverWindow {
 public:
  PageSaverWindow(PageCanvas canvas, const DesktopPicture& desktop)
      : desktop_screen_(desktop), canvas_(canvas) {}

  // Whether a tick is due now; taking it starts the wait for the next (a late one is not made
  // up).
  bool take_due_tick();
  // The milliseconds until the next tick is due; none while no timer runs.
  std::optional<double> milliseconds_to_tick() const;

  void create() override;
  void set_tick_interval(std::int16_t milliseconds) override;
  ScreenCapture& screen() override { return desktop_screen_; }
  FrameSink& image() override { return canvas_; }

 private:
  DesktopPictureScreen desktop_screen_;
  CanvasImage canvas_;
  bool created_ = false;
  TickSchedule timer_;
};

}  // namespace nagiroo::web
