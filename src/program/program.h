// One run of the program: the options, the animation, the input watch's state and the host.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/frame_pipeline.h"
#include "engine/random_source.h"
#include "engine/scene_record.h"
#include "engine/sprite_sheets.h"
#include "program/host.h"
#include "program/settings_store.h"

namespace nagiroo {

// The bear of one monitor other than the primary: a scene record, random numbers, a show and
// a window of its own.
struct MonitorBear {
  MonitorBear(const Monitor& monitor_, std::unique_ptr<MonitorWindow> window_,
              std::unique_ptr<RandomSource> random_, const SpriteSheets& sheets)
      : monitor(monitor_),
        window(std::move(window_)),
        random(std::move(random_)),
        show(record, sheets, *random, window->screen(), window->image()) {}
  MonitorBear(const MonitorBear&) = delete;
  MonitorBear& operator=(const MonitorBear&) = delete;

  Monitor monitor;
  std::unique_ptr<MonitorWindow> window;
  std::unique_ptr<RandomSource> random;
  SceneRecord record;
  Show show;
};

// The pointer and the caret, as the dismissal watch compares them from tick to tick.
struct InputSnapshot {
  std::int16_t mouse_x = 0;  // at the previous tick, held in 16 bits
  std::int16_t mouse_y = 0;
  std::int16_t caret_x = 0;
  std::int16_t caret_y = 0;
  Point mouse_now;  // as this tick found them
  Point caret_now;
};

// The random numbers of the bear on monitor `index` (0 the primary, then the system's order).
using RandomForMonitor = std::function<std::unique_ptr<RandomSource>(int index)>;

struct Program {
  Program(const Host& host_, const SpriteSheets& sheets_, RandomSource& random)
      : host(host_),
        sheets(sheets_),
        show(record, sheets_, random, host_.saver_window.screen(), host_.saver_window.image()) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Host host;  // the parts of the system it runs on
  const SpriteSheets& sheets;
  SceneRecord record;
  Show show;  // its buffers are background and work
  // As start-up loaded them, or as the dialog saved them.
  Options options;
  // The full-screen run: the saver window's events are served.
  bool saver_on = false;
  // Where the saver window's top-left corner is placed, pixels.
  Point saver_window_origin{};
  InputSnapshot input;
  // The full-screen run on several monitors: the primary's bear is `record` and `show`, in
  // the saver window; each other monitor has a bear of its own.
  Monitor primary;
  std::vector<std::unique_ptr<MonitorBear>> other_bears;
  RandomForMonitor random_for_monitor;  // unset: every further bear reseeds from the clock
  bool cursor_confined = false;         // the program holds the cursor confined
  bool password_check_open = false;     // the password check has not returned yet
  bool ended = false;                   // no handler runs any more
};

// The program's own end: releases the cursor confinement, then ends at once.
void end_program(Program& program);

// Every other way out (the OS closing a window, a signal, an error): releases the cursor
// confinement if the program still holds it, and stops every later handler. Safe to call more
// than once; it does not call ProgramEnd::end_program.
void shutdown(Program& program);

// Confines the cursor and remembers it, so that every way out releases it.
void confine_cursor(Program& program, const Rect& rect);
void release_cursor(Program& program);

}  // namespace nagiroo
