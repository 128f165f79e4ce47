// One run of the program: the module state, the animation, the dialog's state and the host.
#pragma once

#include "engine/random_source.h"
#include "engine/scene_record.h"
#include "engine/show.h"
#include "engine/sprite_sheets.h"
#include "program/host.h"

namespace nagiroo {

struct Program {
  Program(Host& host_, const SpriteSheets& sheets, RandomSource& random)
      : host(host_), show(record, sheets, random, host_.screen(), host_.window()) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Host& host;
  SceneRecord record;
  Show show;                         // its buffers are background and work
  bool cursor_confined = false;      // the program holds a ClipCursor rectangle
  bool password_check_open = false;  // verify_password() has not returned yet
  bool ended = false;                // no handler runs any more
};

// The program's own end ("End"): releases the cursor confinement, then ends at once.
void end_program(Program& program);

// Every other way out (the OS closing a window, a signal, an error): releases the cursor
// confinement if the program still holds it, and stops every later handler. Safe to call more
// than once; it does not call Host::end_program.
void shutdown(Program& program);

// Confines the cursor and remembers it, so that every way out releases it.
void confine_cursor(Program& program, const ScreenRect& rect);
void release_cursor(Program& program);

}  // namespace nagiroo
