#include "saver/saver.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "engine/checked_narrow.h"
#include "engine/frame_pipeline.h"
#include "engine/random_source.h"
#include "program/program.h"
#include "program/settings_store.h"

namespace nagiroo {

namespace {

void take_snapshot_points(Program& program) {
  program.input.caret_now = caret_position(program.host);
  program.input.mouse_now = program.host.pointer.pointer_position();
}

void store_snapshot(InputSnapshot& input) {
  input.caret_x = narrow16(input.caret_now.x);
  input.caret_y = narrow16(input.caret_now.y);
  input.mouse_x = narrow16(input.mouse_now.x);
  input.mouse_y = narrow16(input.mouse_now.y);
}

bool user_asks_to_end(const Program& program, TickReason reason) {
  const bool click_or_key = reason == TickReason::click_or_key;
  // Only mode 1 ignores movements; any other stored value counts as 0, so the saver can
  // always be ended.
  if (program.options.mouse_mode == 1) return click_or_key;
  const InputSnapshot& in = program.input;
  return in.caret_x != in.caret_now.x || in.caret_y != in.caret_now.y ||
         in.mouse_x != in.mouse_now.x || in.mouse_y != in.mouse_now.y || click_or_key;
}

// Marks the password check as open for as long as it runs, also if it throws.
class OpenCheck {
 public:
  explicit OpenCheck(Program& program) : program_(program) { program_.password_check_open = true; }
  ~OpenCheck() { program_.password_check_open = false; }
  OpenCheck(const OpenCheck&) = delete;
  OpenCheck& operator=(const OpenCheck&) = delete;

 private:
  Program& program_;
};

bool serves_saver(const Program& program) {
  return !program.ended && program.saver_on;
}

int wanted_scale(const Program& program, const Monitor& monitor) {
  const std::int16_t stored = program.options.bear_scale;
  return stored != kScaleFollowsDensity ? stored : monitor.scale;
}

int width_of(const Rect& area) {
  return std::max(0, area.w);
}
int height_of(const Rect& area) {
  return std::max(0, area.h);
}

// The host's monitors, each area once (mirrored monitors show the same pixels) and none empty.
// A further monitor too large for the scene record's 16 bits is left out; the primary never is
// (the saver reports it cannot run there). On a system that opens no window over a further
// monitor, only the primary is covered.
std::vector<Monitor> listed_monitors(const Host& host) {
  std::vector<Monitor> monitors;
  for (const Monitor& monitor : host_monitors(host)) {
    if (!monitors.empty() && host.monitor_windows == nullptr) break;
    const bool repeated = std::any_of(monitors.begin(), monitors.end(), [&](const Monitor& seen) {
      return seen.area == monitor.area;
    });
    const int width = width_of(monitor.area);
    const int height = height_of(monitor.area);
    const bool fits = monitors.empty() || (width <= std::numeric_limits<std::int16_t>::max() &&
                                           height <= std::numeric_limits<std::int16_t>::max());
    if (!repeated && fits && width > 0 && height > 0) monitors.push_back(monitor);
  }
  return monitors;
}

// Below and right of every monitor: where a window shown there cannot be seen.
Point off_screen_corner(const std::vector<Monitor>& monitors) {
  Point corner{};
  for (const Monitor& monitor : monitors) {
    corner.x = std::max(corner.x, monitor.area.right());
    corner.y = std::max(corner.y, monitor.area.bottom());
  }
  return corner;
}

Rect cursor_cage(const Monitor& primary) {
  const Rect cage = cursor_cage_for(width_of(primary.area), height_of(primary.area));
  return {primary.area.x + cage.x, primary.area.y + cage.y, cage.w, cage.h};
}

std::unique_ptr<RandomSource> random_for(Program& program, int index) {
  if (program.random_for_monitor) return program.random_for_monitor(index);
  return std::make_unique<ClockRandom>();
}

// A window and a bear for a monitor other than the primary; its first frame is drawn while
// the window is still hidden.
std::unique_ptr<MonitorBear> start_bear(Program& program, const Monitor& monitor, int index) {
  auto bear = std::make_unique<MonitorBear>(
      monitor, program.host.monitor_windows->open_monitor_window(monitor),
      random_for(program, index), program.sheets);
  bear->show.background_mode = program.options.background_mode;
  bear->show.pipeline = program.show.pipeline;
  bear->show.size_screen(width_of(monitor.area), height_of(monitor.area),
                         wanted_scale(program, monitor));
  start_show(bear->show);
  return bear;
}

bool has_bear(const Program& program, const Monitor& monitor) {
  return std::any_of(program.other_bears.begin(), program.other_bears.end(),
                     [&](const auto& bear) { return bear->monitor == monitor; });
}

// The saver window over a primary monitor that changed: hidden, moved and sized, the show
// started afresh.
void restart_primary(Program& program, const Monitor& primary) {
  const Host& host = program.host;
  const bool cage_moved = cursor_cage(primary) != cursor_cage(program.primary);
  program.primary = primary;
  const auto width = narrow16(width_of(primary.area));
  const auto height = narrow16(height_of(primary.area));
  hide_saver_window(host);
  resize_saver_window(host, {width, height});
  move_saver_window(host, primary.area.origin());
  size_work_buffer(program.show, width, height);
  size_background(program.show, width, height);
  program.show.use_scale(wanted_scale(program, primary));
  start_show(program.show);
  show_saver_window(host);
  show_saver_window_on_top(host);
  if (cage_moved && program.cursor_confined) confine_cursor(program, cursor_cage(primary));
}

}  // namespace

Rect cursor_cage_for(std::int32_t width, std::int32_t height) {
  const auto fit = [](std::int32_t from, std::int32_t length, std::int32_t side) {
    const std::int32_t size = std::min(length, std::max(side, 1));
    const std::int32_t start = std::clamp(from, 0, std::max(side, 1) - size);
    return std::pair{start, size};
  };
  const auto [left, cage_width] = fit(kCursorCage.x, kCursorCage.w, width);
  const auto [top, cage_height] = fit(kCursorCage.y, kCursorCage.h, height);
  return {left, top, cage_width, cage_height};
}

std::int16_t timer_interval_for(std::int16_t speed) {
  // An interval below 1 would stop the timer and freeze the saver.
  return speed < 1 ? kSpeedSetting.default_value : speed;
}

void open_saver(Program& program) {
  const Host& host = program.host;
  const SceneRecord& m = program.record;
  program.show.background_mode = program.options.background_mode;
  std::vector<Monitor> monitors = listed_monitors(host);
  if (monitors.empty()) monitors.push_back({{0, 0, m.scr_w, m.scr_h}});
  program.primary = monitors.front();
  host.saver_window.create();
  resize_saver_window(host, {m.scr_w, m.scr_h});
  // Wholly off screen: below and right of every monitor.
  const Point corner = off_screen_corner(monitors);
  move_saver_window(host, {std::max<int>(m.scr_w, corner.x), std::max<int>(m.scr_h, corner.y)});
  place_focus_holder(host, kFocusHolderArea);
  show_saver_window(host);
  focus_saver_window(host);
  hide_saver_window(host);
  move_saver_window(host, program.saver_window_origin);
  size_work_buffer(program.show, m.scr_w, m.scr_h);
  size_background(program.show, m.scr_w, m.scr_h);
  set_saver_pointer(host, MousePointer::invisible);
  take_snapshot_points(program);
  store_snapshot(program.input);
  program.show.use_scale(wanted_scale(program, program.primary));
  start_show(program.show);
  // Every backdrop is taken before any saver window shows.
  for (std::size_t i = 1; i < monitors.size(); ++i) {
    program.other_bears.push_back(start_bear(program, monitors[i], static_cast<int>(i)));
  }
  host.saver_window.set_tick_interval(timer_interval_for(program.options.speed));
  show_saver_window(host);
  show_saver_window_on_top(host);
  for (const auto& bear : program.other_bears) bear->window->show_on_top();
}

void monitors_changed(Program& program) {
  if (!serves_saver(program)) return;
  const std::vector<Monitor> monitors = listed_monitors(program.host);
  if (monitors.empty()) return;  // nothing to show on; keep what there is
  bool changed = false;
  if (monitors.front() != program.primary) {
    restart_primary(program, monitors.front());
    changed = true;
  }
  const auto listed = [&](const Monitor& monitor) {
    return std::find(monitors.begin() + 1, monitors.end(), monitor) != monitors.end();
  };
  changed = std::erase_if(program.other_bears,
                          [&](const auto& bear) { return !listed(bear->monitor); }) > 0 ||
            changed;
  for (std::size_t i = 1; i < monitors.size(); ++i) {
    if (has_bear(program, monitors[i])) continue;
    program.other_bears.push_back(start_bear(program, monitors[i], static_cast<int>(i)));
    program.other_bears.back()->window->show_on_top();
    changed = true;
  }
  // Coordinates may have moved with the monitors: the positions now are the new baseline.
  if (changed) {
    take_snapshot_points(program);
    store_snapshot(program.input);
  }
}

void tick_and_watch(Program& program, TickReason reason) {
  const Host& host = program.host;
  next_frame(program.show);
  for (const auto& bear : program.other_bears) next_frame(bear->show);
  take_snapshot_points(program);
  // A tick, click or key that arrives while a check is open draws its frame, but never opens
  // a second check over the first.
  if (user_asks_to_end(program, reason) && !program.password_check_open) {
    set_saver_pointer(host, MousePointer::arrow);
    // Without a password of the system's own (a locker keeps it), the saver may always end.
    bool may_end = true;
    if (host.password != nullptr) {
      OpenCheck open_check(program);
      may_end = host.password->verify_password();
    }
    if (program.ended) return;  // the program went another way while the check ran
    if (may_end) {
      end_program(program);
      return;
    }
    set_saver_pointer(host, MousePointer::invisible);
    take_snapshot_points(program);
  }
  store_snapshot(program.input);
}

void saver_timer_ticked(Program& program) {
  if (serves_saver(program)) tick_and_watch(program, TickReason::timer);
}

void saver_clicked(Program& program) {
  if (serves_saver(program)) tick_and_watch(program, TickReason::click_or_key);
}

void saver_key_pressed(Program& program) {
  if (serves_saver(program)) tick_and_watch(program, TickReason::click_or_key);
}

}  // namespace nagiroo
