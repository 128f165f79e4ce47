/*
 * Drives the saver's timer and window calls for a page with a single canvas. Creating the saver
 * window starts the timer; after that serve_timer hands a due tick to the program and
 * milliseconds_to_tick gives the wait until the next. Once the program has ended, no tick is
 * delivered and no wait is reported.
 */
#include "platform/web/web_host.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "platform/web/page.h"
#include "program/program.h"
#include "saver/saver.h"

namespace nagiroo::web {

namespace {

TickSchedule::Clock::duration milliseconds(int count) {
  return std::chrono::milliseconds(count);
}

}  // namespace

WebHost::WebHost(const PageScreen& screen, const DesktopPicture& desktop)
    : screen_(screen), desktop_screen_(desktop) {}

void WebHost::serve_timer(Program& program) {
  if (ended_ || !timer_.take(TickSchedule::Clock::now())) return;
  saver_timer_ticked(program);
}

std::optional<double> WebHost::milliseconds_to_tick() const {
  if (ended_ || !timer_.running()) return std::nullopt;
  const auto left = timer_.due() - TickSchedule::Clock::now();
  // An overdue tick gives 0, not a negative wait.
  return std::max(0.0, std::chrono::duration<double, std::milli>(left).count());
}

void WebHost::pointer_moved(int dx, int dy) {
  // Movements add to the position last set: from (100, 50), a move of (-3, 2) gives (97, 52).
  cursor_.x += dx;
  cursor_.y += dy;
}

void WebHost::create_saver_window() {
  // A repeated call must not start the timer again with its first interval.
  if (saver_window_) return;
  saver_window_ = true;
  timer_.start(TickSchedule::Clock::now(), milliseconds(kSaverTimerFirstInterval));
}

void WebHost::set_saver_pointer(MousePointer pointer) {
  // Any shape other than the arrow hides the pointer.
  show_canvas_pointer(pointer == MousePointer::arrow);
}

void WebHost::set_tick_interval(std::int16_t interval) {
  timer_.start(TickSchedule::Clock::now(), milliseconds(interval));
}

void WebHost::present_still_picture(const Surface& picture) {
  canvas_.present(picture, picture.bounds());
}

std::vector<Monitor> WebHost::monitors() {
  return {Monitor{{0, 0, screen_.width, screen_.height}, scale_for_dpi(screen_.dots_per_inch)}};
}

std::unique_ptr<MonitorWindow> WebHost::open_monitor_window(const Monitor&) {
  throw std::logic_error("a page has only the window's screen");
}

SettingsDialogView& WebHost::create_settings_dialog(SettingsDialog&) {
  throw std::logic_error("the page's settings are its own form");
}

}  // namespace nagiroo::web
