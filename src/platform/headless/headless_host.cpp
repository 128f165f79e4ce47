/*
 * Stands in for a display: captures are copied out of one picture, presented frames are remembered
 * by address, and time moves only through tick(). parts() hands this object out under the
 * interfaces the program runs on. create() opens the virtual saver window and sets the first timer
 * interval; from then until the program ends, tick() adds the current interval to the clock and
 * runs one timer event.
 */
#include "platform/headless/headless_host.h"

#include "program/program.h"
#include "saver/saver.h"

namespace nagiroo {

void PictureScreen::capture_screen(Surface& into) {
  ++captures_;
  blit(into, into.bounds(), picture_, {x_, y_}, Rop::SRCCOPY);
}

namespace {

// A further monitor's window: it captures its part of the desktop and keeps its latest frame.
class HeadlessMonitorWindow final : public MonitorWindow {
 public:
  // The monitor's origin is its offset into the shared desktop picture, which has to outlive the
  // window.
  HeadlessMonitorWindow(const Surface& desktop, const Monitor& monitor)
      : screen_(desktop, monitor.area.x, monitor.area.y) {}
  void show_on_top() override {}  // a virtual screen stacks nothing
  ScreenCapture& screen() override { return screen_; }
  FrameSink& image() override { return frames_; }

 private:
  PictureScreen screen_;
  FrameKeeper frames_;
};

}  // namespace

void FrameKeeper::present(const Surface& frame, const Rect&) {
  // Holds the address, not the pixels: latest() shows whatever that surface contains when it is
  // read.
  latest_ = &frame;
  ++frames_;
}

HeadlessHost::HeadlessHost(int width, int height, const Surface& desktop, const Settings& settings,
                           int scale)
    : width_(width), height_(height), scale_(scale), screen_(desktop), desktop_(desktop) {
  Options stored;
  stored.mouse_mode = settings.mouse_mode;
  stored.speed = settings.speed;
  stored.background_mode = settings.background_mode;
  save_options(stored, settings_);
}

void HeadlessHost::tick(Program& program) {
  // Before create() and after end_program() the clock stands still too.
  if (!saver_window_ || ended_) return;
  elapsed_ms_ += static_cast<std::uint64_t>(tick_interval_);
  saver_timer_ticked(program);
}

bool HeadlessHost::window_bounds(std::int32_t window, Rect& rect) {
  if (window != kPreviewHostWindow) return false;
  rect = {0, 0, width_, height_};
  return true;
}

Host HeadlessHost::parts() {
  Host host{*this, *this, *this, settings_, *this};
  host.monitor_list = this;
  host.monitor_windows = this;
  host.preview = this;
  return host;
}

void HeadlessHost::create() {
  // A repeated call must not reset an interval set since the first one.
  if (saver_window_) return;
  saver_window_ = true;
  tick_interval_ = kSaverTimerFirstInterval;
}

std::vector<Monitor> HeadlessHost::monitors() {
  std::vector<Monitor> monitors{Monitor{{0, 0, width_, height_}, scale_}};
  monitors.insert(monitors.end(), more_monitors_.begin(), more_monitors_.end());
  return monitors;
}

std::unique_ptr<MonitorWindow> HeadlessHost::open_monitor_window(const Monitor& monitor) {
  return std::make_unique<HeadlessMonitorWindow>(desktop_, monitor);
}

}  // namespace nagiroo
