// The web front end's entry points, which the page's script calls: the runs of the saver, the
// events of each run (the page's timer, keys, clicks, pointer moves, a changed window), the
// desktop picture, and the settings as the saver reads and stores them.
//
// One run at a time: each start is the saver as `/s` starts it, made and started by the shared
// start-up, and shut down when it ends or the page stops it. No call lets an exception out;
// one that comes ends the run, and nagiroo_error() says why. Beside it, while the settings form
// shows, a second run of the same kind draws the form's preview: it takes no input, and a
// failure only ends it.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include "assets/embedded_assets.h"
#include "platform/web/desktop_picture.h"
#include "platform/web/local_storage_settings.h"
#include "platform/web/web_host.h"
#include "program/settings_store.h"
#include "saver/saver.h"
#include "settings_dialog/dialog_controls.h"
#include "startup/run_program.h"

namespace nagiroo::web {
namespace {

// The events come from the page between calls; there is nothing to serve in one go.
class PageEvents final : public FrontEndEvents {
 public:
  void attach(Program&) override {}
  int serve_events() override { return 0; }
};

struct Run {
  Run(PageCanvas canvas, const PageScreen& screen, const DesktopPicture& desktop,
      const SpriteSheets& sheets, std::optional<std::uint64_t> seed)
      : host(canvas, screen, desktop),
        started({request_for(StartMode::saver), host.parts(), events, sheets,
                 random_for_monitor(seed)}) {}
  WebHost host;
  PageEvents events;
  StartedProgram started;
};

// The most pixels a canvas or a desktop picture may have on the page (8192 x 8192, or as many
// in another shape). A run takes 8 bytes a canvas pixel over black and 12 over the desktop
// (524 and 780 MiB at 8192 x 8192), a picture 8 while it is taken and 4 once held: both at the
// most stay well inside the 2 GiB a page's memory can grow to. Refused before any memory is
// taken, as memory a page took is never given back.
constexpr std::int64_t kMostPagePixels = std::int64_t{8192} * 8192;

bool fits_the_page(int width, int height) {
  return width > 0 && height > 0 &&
         static_cast<std::int64_t>(width) * static_cast<std::int64_t>(height) <= kMostPagePixels;
}

std::optional<Run> run;
std::optional<Run> preview;
DesktopPicture desktop;
std::string last_error;
bool out_of_memory = false;  // what ended the last run or refused the last picture

const SpriteSheets& sheets() {
  static const SpriteSheets loaded = load_embedded_sprite_sheets();
  return loaded;
}

bool going(std::optional<Run>& slot) {
  return slot && !slot->host.ended() && !slot->started.program().ended;
}

bool running() {
  return going(run);
}

// Runs `event` on the program of the run; an exception ends the run. Returns whether the run
// goes on.
template <typename Event>
int deliver(Event&& event) {
  if (!running()) return 0;
  try {
    event(run->started.program());
  } catch (const std::bad_alloc& error) {
    last_error = error.what();
    out_of_memory = true;
    run.reset();
    return 0;
  } catch (const std::exception& error) {
    last_error = error.what();
    run.reset();
    return 0;
  }
  if (running()) return 1;
  run.reset();
  return 0;
}

// The preview's `event`: a failure or an end only ends the preview. Returns whether it goes on.
template <typename Event>
int deliver_to_preview(Event&& event) {
  if (!going(preview)) return 0;
  try {
    event(preview->started.program());
  } catch (const std::exception&) {
    preview.reset();
    return 0;
  }
  if (going(preview)) return 1;
  preview.reset();
  return 0;
}

Options stored_options() {
  LocalStorageSettings store;
  Options options;
  load_options(options, store);
  options.bear_scale = load_bear_scale(store);
  return options;
}

}  // namespace
}  // namespace nagiroo::web

using namespace nagiroo;
using namespace nagiroo::web;

extern "C" {

// Starts a run on a width x height canvas at `dots_per_inch`; `seed` is the text of ?seed=, as
// $NAGIROO_SEED (empty: none). Returns 1 while it runs, 0 when it ended at once, 2 for a bad
// seed, 3 when it failed (nagiroo_error says why; nagiroo_out_of_memory whether for want of
// memory), 4 for a canvas of more pixels than the page holds. A run still going is stopped
// first.
EMSCRIPTEN_KEEPALIVE int nagiroo_start(int width, int height, double dots_per_inch,
                                       const char* seed) {
  run.reset();
  last_error.clear();
  out_of_memory = false;
  const SeedSetting seed_setting = read_seed_setting(seed);
  if (seed_setting.bad) return 2;
  if (!fits_the_page(width, height)) return 4;
  try {
    run.emplace(PageCanvas::saver, PageScreen{width, height, dots_per_inch}, desktop, sheets(),
                seed_setting.seed);
  } catch (const std::bad_alloc& error) {
    last_error = error.what();
    out_of_memory = true;
    run.reset();
    return 3;
  } catch (const std::exception& error) {
    last_error = error.what();
    run.reset();
    return 3;
  }
  if (running()) return 1;
  run.reset();
  return 0;
}

// Starts the form's preview on a width x height canvas at `dots_per_inch`, with the stored
// settings and the desktop picture, as nagiroo_start starts a run; a preview going is stopped
// first. Returns 1 while it runs, 0 when it could not start (a bad seed, a canvas of more pixels
// than the page holds, a failure).
EMSCRIPTEN_KEEPALIVE int nagiroo_preview_start(int width, int height, double dots_per_inch,
                                               const char* seed) {
  preview.reset();
  const SeedSetting seed_setting = read_seed_setting(seed);
  if (seed_setting.bad || !fits_the_page(width, height)) return 0;
  try {
    preview.emplace(PageCanvas::preview, PageScreen{width, height, dots_per_inch}, desktop,
                    sheets(), seed_setting.seed);
  } catch (const std::exception&) {
    preview.reset();
    return 0;
  }
  if (going(preview)) return 1;
  preview.reset();
  return 0;
}

// The preview's timer, as nagiroo_serve_timer: the milliseconds to its next tick, or -1 once
// it is over.
EMSCRIPTEN_KEEPALIVE double nagiroo_preview_serve_timer() {
  if (deliver_to_preview([](Program& program) { preview->host.serve_timer(program); }) == 0) {
    return -1;
  }
  return preview->host.milliseconds_to_tick().value_or(-1);
}

// For tests: `ticks` ticks of the preview, as nagiroo_step. Returns 1 while it goes on.
EMSCRIPTEN_KEEPALIVE int nagiroo_preview_step(int ticks) {
  int on = going(preview) ? 1 : 0;
  for (int i = 0; i < ticks && on != 0; ++i) on = deliver_to_preview(saver_timer_ticked);
  return on;
}

EMSCRIPTEN_KEEPALIVE void nagiroo_preview_stop() {
  preview.reset();
}

// The page's timer fired: a due tick runs. Returns the milliseconds until the next tick is
// due, or -1 once the run is over.
EMSCRIPTEN_KEEPALIVE double nagiroo_serve_timer() {
  if (deliver([](Program& program) { run->host.serve_timer(program); }) == 0) return -1;
  return run->host.milliseconds_to_tick().value_or(-1);
}

// The ticks the page's timer has delivered to the run so far; 0 without a run.
EMSCRIPTEN_KEEPALIVE int nagiroo_timer_ticks() {
  return run ? run->host.timer_ticks() : 0;
}

// For tests: `ticks` ticks of the saver's timer, at once, with no timer (the page refuses a
// count outside 0 to 2^31-1). Returns 1 while the run goes on.
EMSCRIPTEN_KEEPALIVE int nagiroo_step(int ticks) {
  int going = running() ? 1 : 0;
  for (int i = 0; i < ticks && going != 0; ++i) going = deliver(saver_timer_ticked);
  return going;
}

EMSCRIPTEN_KEEPALIVE int nagiroo_key_pressed() {
  return deliver(saver_key_pressed);
}

EMSCRIPTEN_KEEPALIVE int nagiroo_clicked() {
  return deliver(saver_clicked);
}

EMSCRIPTEN_KEEPALIVE int nagiroo_pointer_moved(int dx, int dy) {
  return deliver([&](Program&) { run->host.pointer_moved(dx, dy); });
}

// The canvas changed size or density (the window was resized, went full screen or moved to
// another screen). A canvas of more pixels than the page holds ends the run.
EMSCRIPTEN_KEEPALIVE int nagiroo_page_resized(int width, int height, double dots_per_inch) {
  if (!fits_the_page(width, height)) {
    run.reset();
    return 0;
  }
  return deliver([&](Program& program) {
    run->host.page_resized({width, height, dots_per_inch});
    monitors_changed(program);
  });
}

// The page ends the run (it left full screen, or is going away).
EMSCRIPTEN_KEEPALIVE void nagiroo_stop() {
  run.reset();
}

EMSCRIPTEN_KEEPALIVE int nagiroo_running() {
  return running() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* nagiroo_error() {
  return last_error.c_str();
}

// 1 when the last run ended, or the last picture was refused, for want of memory.
EMSCRIPTEN_KEEPALIVE int nagiroo_out_of_memory() {
  return out_of_memory ? 1 : 0;
}

// The desktop picture: room for it in RGBA, then taken, or cleared. Runs started later use it.
// Null, the picture held staying as it was, for a picture of more pixels than the page holds
// or when the memory is not there.
EMSCRIPTEN_KEEPALIVE std::uint32_t* nagiroo_desktop_buffer(int width, int height) {
  out_of_memory = false;
  if (!fits_the_page(width, height)) return nullptr;
  try {
    return desktop.rgba_buffer(width, height);
  } catch (const std::bad_alloc&) {
    desktop.drop_buffer();
    out_of_memory = true;
    return nullptr;
  }
}

// Returns 1 when the filled buffer became the picture; 0, the picture held staying as it was,
// when the memory is not there.
EMSCRIPTEN_KEEPALIVE int nagiroo_desktop_taken() {
  out_of_memory = false;
  try {
    desktop.take_buffer();
    return 1;
  } catch (const std::bad_alloc&) {
    desktop.drop_buffer();
    out_of_memory = true;
    return 0;
  }
}

EMSCRIPTEN_KEEPALIVE void nagiroo_desktop_clear() {
  desktop.clear();
}

// A stored setting as the saver reads it from localStorage: 0 "mouse mode", 1 "tiko speed",
// 2 "kage mode", 3 "bear scale". A value that is missing or no 16-bit decimal number reads as
// its default, a bear scale outside 1 to 8 as 0 (the density's).
EMSCRIPTEN_KEEPALIVE int nagiroo_stored_setting(int which) {
  const Options options = stored_options();
  switch (which) {
    case 0:
      return options.mouse_mode;
    case 1:
      return options.speed;
    case 2:
      return options.background_mode;
    case 3:
      return options.bear_scale;
    default:
      return 0;
  }
}

// A stored setting as the settings form holds it, numbered as nagiroo_stored_setting: a value
// the controls cannot hold is the nearest one they can, as in the native dialog.
EMSCRIPTEN_KEEPALIVE int nagiroo_form_setting(int which) {
  const Options options = stored_options();
  switch (which) {
    case 0:
      return kMouseModeSetting.held_or_default(options.mouse_mode);
    case 1:
      return kSpeedSetting.nearest(options.speed);
    case 2:
      return kBackgroundModeSetting.held_or_default(options.background_mode);
    case 3:
      return options.bear_scale;
    default:
      return 0;
  }
}

// The settings form's limits: 0 and 1 the speed bar's least and greatest value, 2 its arrow
// step, 3 the greatest bear scale, 4 the most pixels a canvas or a picture may have.
EMSCRIPTEN_KEEPALIVE int nagiroo_setting_limit(int which) {
  switch (which) {
    case 0:
      return kScrollLimits.min;
    case 1:
      return kScrollLimits.max;
    case 2:
      return kScrollLimits.small_change;
    case 3:
      return kBearScaleSetting.highest;
    case 4:
      return static_cast<int>(kMostPagePixels);
    default:
      return 0;
  }
}

// The bear's scale on a screen of `dots_per_inch` while "bear scale" follows the density.
EMSCRIPTEN_KEEPALIVE int nagiroo_scale_for_dpi(double dots_per_inch) {
  return scale_for_dpi(dots_per_inch);
}

// Stores the four settings as the native dialog stores its three, and the bear scale beside
// them. Returns 1 when all were stored.
EMSCRIPTEN_KEEPALIVE int nagiroo_store_settings(int mouse_mode, int speed, int background_mode,
                                                int bear_scale) {
  LocalStorageSettings store;
  Options options;  // as the dialog holds them
  options.mouse_mode = kMouseModeSetting.held_or_default(mouse_mode);
  options.speed = kSpeedSetting.nearest(speed);
  options.background_mode = kBackgroundModeSetting.held_or_default(background_mode);
  const std::int16_t scale = kBearScaleSetting.held_or_default(bear_scale);
  const SettingValue values[] = {
      {kMouseModeSetting.key, std::to_string(options.mouse_mode)},
      {kSpeedSetting.key, std::to_string(options.speed)},
      {kBackgroundModeSetting.key, std::to_string(options.background_mode)},
      {kBearScaleSetting.key, std::to_string(scale)}};
  return store.save_settings(values) ? 1 : 0;
}

}  // extern "C"
