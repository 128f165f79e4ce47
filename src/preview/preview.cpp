#include "preview/preview.h"

#include "engine/checked_narrow.h"
#include "engine/preview_picture.h"
#include "program/program.h"

namespace nagiroo {

void show_preview(Program& program) {
  Host& host = program.host;
  const Module1& m = program.m;
  host.set_form1_position(m.org_left, m.org_top);
  host.set_form1_size(m.scr_w, m.scr_h);
  const std::int16_t width = round16(m.scr_w / host.twips_per_pixel_x());
  const std::int16_t height = round16(m.scr_h / host.twips_per_pixel_y());
  host.place_control(Form1Control::scr_bkg, width, height, 0, 0);
  Surface& scr_bkg = program.show.scr_bkg;
  scr_bkg = compose_preview(m.shadow_mode, width, height, program.show.sheets, host.screen());
  host.present_still_picture(scr_bkg);
  host.show_form1();
}

}  // namespace nagiroo
