#include "preview/preview.h"

#include "engine/checked_narrow.h"
#include "engine/preview_picture.h"
#include "program/program.h"

namespace nagiroo {

void show_preview(Program& program) {
  const Host& host = program.host;
  const SceneRecord& m = program.record;
  move_saver_window(host, program.saver_window_origin);
  // The record keeps the preview's size in twips.
  const std::int16_t width = round16(m.scr_w / host.screen.twips_per_pixel_x());
  const std::int16_t height = round16(m.scr_h / host.screen.twips_per_pixel_y());
  resize_saver_window(host, {width, height});
  Surface& background = program.show.background;
  background = compose_preview(program.options.background_mode, width, height, program.show.sheets,
                               host.saver_window.screen());
  // Start-up opens a preview only on a system that hosts one.
  host.preview->present_still_picture(background);
  show_saver_window(host);
}

}  // namespace nagiroo
