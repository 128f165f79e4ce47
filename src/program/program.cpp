#include "program/program.h"

namespace nagiroo {

void confine_cursor(Program& program, const ScreenRect& rect) {
  program.cursor_confined = true;
  program.host.confine_cursor(rect);
}

void release_cursor(Program& program) {
  program.host.release_cursor();
  program.cursor_confined = false;
}

void end_program(Program& program) {
  if (program.cursor_confined) release_cursor(program);
  program.ended = true;
  program.host.end_program();
}

void shutdown(Program& program) {
  program.ended = true;
  if (program.cursor_confined) release_cursor(program);
}

}  // namespace nagiroo
