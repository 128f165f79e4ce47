#include "saver/saver.h"

#include "engine/checked_narrow.h"
#include "engine/show.h"
#include "program/program.h"
#include "program/settings_store.h"

namespace nagiroo {

namespace {

void take_snapshot_points(Program& program) {
  program.record.caret_pt = program.host.caret_position();
  program.record.mouse_pt = program.host.cursor_position();
}

void store_snapshot(SceneRecord& m) {
  m.caret_x = narrow16(m.caret_pt.x);
  m.caret_y = narrow16(m.caret_pt.y);
  m.mouse_x = narrow16(m.mouse_pt.x);
  m.mouse_y = narrow16(m.mouse_pt.y);
}

bool user_asks_to_end(const SceneRecord& m, TickReason reason) {
  const bool click_or_key = reason == TickReason::click_or_key;
  // Only mode 1 ignores movements; any other stored value counts as 0, so the saver can
  // always be ended.
  if (m.mouse_mode == 1) return click_or_key;
  return m.caret_x != m.caret_pt.x || m.caret_y != m.caret_pt.y || m.mouse_x != m.mouse_pt.x ||
         m.mouse_y != m.mouse_pt.y || click_or_key;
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
  return !program.ended && program.record.saver_on;
}

}  // namespace

std::int16_t timer_interval_for(std::int16_t speed) {
  // An interval below 1 would stop the timer and freeze the saver.
  return speed < 1 ? kDefaultSpeed : speed;
}

void place_saver_control(Program& program, SaverControl control, std::int16_t width,
                         std::int16_t height, std::int16_t left, std::int16_t top) {
  program.host.place_control(control, width, height, left, top);
  if (control == SaverControl::work_buffer) program.show.work.reset(width, height);
  if (control == SaverControl::background_buffer) program.show.background.reset(width, height);
}

void open_saver(Program& program) {
  Host& host = program.host;
  SceneRecord& m = program.record;
  host.create_saver_window();
  const double width_twips = m.scr_w * host.twips_per_pixel_x();
  const double height_twips = m.scr_h * host.twips_per_pixel_y();
  host.resize_saver_window(width_twips, height_twips);
  host.move_saver_window(width_twips, height_twips);  // wholly off screen
  place_saver_control(program, SaverControl::focus_holder, 30, 30, -50, 0);
  host.show_saver_window();
  host.focus_saver_window();
  host.hide_saver_window();
  host.move_saver_window(m.org_left, m.org_top);
  place_saver_control(program, SaverControl::work_buffer, m.scr_w, m.scr_h, 0, 0);
  place_saver_control(program, SaverControl::background_buffer, m.scr_w, m.scr_h, 0, 0);
  host.set_saver_pointer(MousePointer::invisible);
  take_snapshot_points(program);
  store_snapshot(m);
  start_show(program.show);
  host.set_tick_interval(timer_interval_for(m.speed));
  host.show_saver_window();
  host.show_saver_window_on_top();
}

void tick_and_watch(Program& program, TickReason reason) {
  Host& host = program.host;
  SceneRecord& m = program.record;
  next_frame(program.show);
  take_snapshot_points(program);
  // A tick, click or key that arrives while a check is open draws its frame, but never opens
  // a second check over the first.
  if (user_asks_to_end(m, reason) && !program.password_check_open) {
    host.set_saver_pointer(MousePointer::arrow);
    bool may_end = false;
    {
      OpenCheck open_check(program);
      may_end = host.verify_password();
    }
    if (program.ended) return;  // the program went another way while the check ran
    if (may_end) {
      end_program(program);
      return;
    }
    host.set_saver_pointer(MousePointer::invisible);
    take_snapshot_points(program);
  }
  store_snapshot(m);
}

void saver_timer_ticked(Program& program) {
  if (serves_saver(program)) tick_and_watch(program, TickReason::timer);
}

void saver_clicked(Program& program) {
  if (serves_saver(program)) tick_and_watch(program, TickReason::click_or_key);
}

void saver_key_pressed(Program& program, std::int16_t /*key_code*/, std::int16_t /*shift*/) {
  if (serves_saver(program)) tick_and_watch(program, TickReason::click_or_key);
}

}  // namespace nagiroo
