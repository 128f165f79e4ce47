#include "saver/saver.h"

#include "engine/checked_narrow.h"
#include "engine/show.h"
#include "program/program.h"
#include "program/settings_store.h"

namespace nagiroo {

namespace {

void take_snapshot_points(Program& program) {
  program.m.caret_pt = program.host.caret_position();
  program.m.mouse_pt = program.host.cursor_position();
}

void store_snapshot(Module1& m) {
  m.caret_x = narrow16(m.caret_pt.x);
  m.caret_y = narrow16(m.caret_pt.y);
  m.mouse_x = narrow16(m.mouse_pt.x);
  m.mouse_y = narrow16(m.mouse_pt.y);
}

bool user_asks_to_end(const Module1& m, std::int16_t trigger) {
  // Only mode 1 ignores movements; any other stored value counts as 0, so the saver can
  // always be ended.
  if (m.mouse_mode == 1) return trigger == 1;
  return m.caret_x != m.caret_pt.x || m.caret_y != m.caret_pt.y || m.mouse_x != m.mouse_pt.x ||
         m.mouse_y != m.mouse_pt.y || trigger == 1;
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
  return !program.ended && program.m.saver_on == kTrue;
}

}  // namespace

std::int16_t timer_interval_for(std::int16_t speed) {
  // An interval below 1 would stop the timer and freeze the saver.
  return speed < 1 ? kDefaultSpeed : speed;
}

void place_ctl(Program& program, Form1Control control, std::int16_t width, std::int16_t height,
               std::int16_t left, std::int16_t top) {
  program.host.place_control(control, width, height, left, top);
  if (control == Form1Control::scr_work) program.show.scr_work.reset(width, height);
  if (control == Form1Control::scr_bkg) program.show.scr_bkg.reset(width, height);
}

void open_saver(Program& program) {
  Host& host = program.host;
  Module1& m = program.m;
  host.load_form1();
  const double width_twips = m.scr_w * host.twips_per_pixel_x();
  const double height_twips = m.scr_h * host.twips_per_pixel_y();
  host.set_form1_size(width_twips, height_twips);
  host.set_form1_position(width_twips, height_twips);  // wholly off screen
  place_ctl(program, Form1Control::picfocus, 30, 30, -50, 0);
  host.show_form1();
  host.focus_picfocus();
  host.hide_form1();
  host.set_form1_position(m.org_left, m.org_top);
  place_ctl(program, Form1Control::scr_work, m.scr_w, m.scr_h, 0, 0);
  place_ctl(program, Form1Control::scr_bkg, m.scr_w, m.scr_h, 0, 0);
  host.set_form1_mouse_pointer(MousePointer::custom);
  take_snapshot_points(program);
  store_snapshot(m);
  start_show(program.show);
  host.set_timer1_interval(timer_interval_for(m.speed));
  host.show_form1();
  host.show_form1_topmost();
}

void tick_watch(Program& program, std::int16_t trigger) {
  Host& host = program.host;
  Module1& m = program.m;
  scene_reset(program.show);
  render_frame(program.show);
  take_snapshot_points(program);
  // A tick, click or key that arrives while a check is open draws its frame, but never opens
  // a second check over the first.
  if (user_asks_to_end(m, trigger) && !program.password_check_open) {
    host.set_form1_mouse_pointer(MousePointer::default_arrow);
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
    host.set_form1_mouse_pointer(MousePointer::custom);
    take_snapshot_points(program);
  }
  store_snapshot(m);
}

namespace Form1 {

void Timer1_Timer(Program& program) {
  if (serves_saver(program)) tick_watch(program, 0);
}

void Form_Click(Program& program) {
  if (serves_saver(program)) tick_watch(program, 1);
}

void picfocus_KeyDown(Program& program, std::int16_t /*KeyCode*/, std::int16_t /*Shift*/) {
  if (serves_saver(program)) tick_watch(program, 1);
}

}  // namespace Form1

}  // namespace nagiroo
