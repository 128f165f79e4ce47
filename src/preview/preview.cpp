/*
 * Sets up the preview in one pass: the saver window is placed and sized, the still picture is
 * composed into the show's background and presented, and the window is shown last.
 */
#include "preview/preview.h"

#include "engine/checked_narrow.h"
#include "engine/preview_picture.h"
#include "program/program.h"

namespace nagiroo {

void show_preview(Program& program) {
  Host& host = program.host;
  const SceneRecord& m = program.record;
  host.move_saver_window(program.saver_window_origin);
  // The record keeps the preview's size in twips.
  const std::int16_t width = round16(m.scr_w / host.twips_per_pixel_x());
  // At 15 twips per pixel, 1680 twips give 112 pixels.
  const std::int16_t height = round16(m.scr_h / host.twips_per_pixel_y());
  host.resize_saver_window({width, height});
  Surface& background = program.show.background;
  background = compose_preview(program.options.background_mode, width, height, program.show.sheets,
                               host.screen());
  host.present_still_picture(background);
  host.show_saver_window();
}

}  // namespace nagiroo
