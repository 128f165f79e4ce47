#include "startup/start_up.h"

#include <cmath>
#include <limits>

#include "engine/checked_narrow.h"
#include "preview/preview.h"
#include "program/program.h"
#include "program/settings_store.h"
#include "saver/saver.h"
#include "settings_dialog/settings_dialog.h"

namespace nagiroo {

namespace {

// A size in twips as a 16-bit scene variable. A host window too large for 16 bits of twips is
// held at the largest size that fits instead of failing.
std::int16_t twips16(double twips) {
  const double rounded = std::nearbyint(twips);
  if (rounded > std::numeric_limits<std::int16_t>::max())
    return std::numeric_limits<std::int16_t>::max();
  if (rounded < 0) return 0;
  return static_cast<std::int16_t>(rounded);
}

void start_saver(Program& program, const OneRunSettings& settings) {
  SceneRecord& m = program.record;
  const Host& host = program.host;
  program.options.bear_scale =
      settings.bear_scale ? *settings.bear_scale : load_bear_scale(host.settings);
  program.saver_on = true;
  program.saver_window_origin = {0, 0};
  const Size screen = host.screen.screen_size();
  m.scr_w = round16(screen.w);
  m.scr_h = round16(screen.h);
  host.saver_window.create();
  // On a screen smaller than the square's place it moves inside, so the pointer stays held.
  const Rect cage = cursor_cage_for(m.scr_w, m.scr_h);
  confine_cursor(program, cage);
  host.pointer.move_pointer(cage.x + cage.w / 2, cage.y + cage.h / 2);
  open_saver(program);
}

void start_preview(Program& program, std::int32_t handle) {
  SceneRecord& m = program.record;
  const Host& host = program.host;
  program.saver_on = false;
  Rect rect{};
  if (host.preview == nullptr || !host.preview->window_bounds(handle, rect)) {
    // No window to show the preview in: nothing would ever end the program.
    end_program(program);
    return;
  }
  program.saver_window_origin = {0, 0};
  const double width = rect.w;
  const double height = rect.h;
  m.scr_w = twips16(width * host.screen.twips_per_pixel_x());
  m.scr_h = twips16(height * host.screen.twips_per_pixel_y());
  host.saver_window.create();
  if (host.embedding != nullptr) host.embedding->embed(handle);
  show_preview(program);
}

void start_settings(SettingsDialog& dialog) {
  SettingsDialogHost* dialog_host = dialog.program.host.settings_dialog;
  dialog.program.saver_on = false;
  if (dialog_host == nullptr) {
    // A system without a settings dialog of its own: nothing would ever end the program.
    end_program(dialog.program);
    return;
  }
  dialog_host->serve_pending_events();
  show_settings(dialog);
}

void start_password_change(Program& program, std::int32_t handle) {
  program.saver_on = false;
  if (handle != 0 && program.host.password != nullptr)
    program.host.password->change_password(handle);
}

// The settings given for this run in place of the loaded ones.
void lay_over(Options& options, const OneRunSettings& settings) {
  if (settings.background_mode) options.background_mode = *settings.background_mode;
  if (settings.speed) options.speed = *settings.speed;
}

}  // namespace

void start_up(Program& program, SettingsDialog& dialog, const StartRequest& request) {
  const Host& host = program.host;
  const StartMode mode = request.mode;
  // The saver and the dialog take the one-copy claim before any window opens, so of starts
  // at the same moment only one goes on; every other start only looks whether a copy runs.
  const bool opens_a_window = mode == StartMode::saver || mode == StartMode::settings;
  // Without a claim (a page, a renderer) a run never meets another.
  InstanceClaim* claim = host.instance_claim;
  const bool other_copy = claim != nullptr && (opens_a_window ? !claim->claim_single_instance()
                                                              : claim->other_instance_running());
  if (other_copy) {
    end_program(program);
    return;
  }
  load_options(program.options, host.settings);
  lay_over(program.options, request.settings);

  const std::int32_t handle = request.host_window.handle;
  switch (mode) {
    case StartMode::preview:
      start_preview(program, handle);
      break;
    case StartMode::saver:
      start_saver(program, request.settings);
      break;
    case StartMode::settings:
      start_settings(dialog);
      break;
    case StartMode::password:
      start_password_change(program, handle);
      break;
    case StartMode::none:
      break;
  }
}

}  // namespace nagiroo
