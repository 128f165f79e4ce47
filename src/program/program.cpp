/*
 * Turns a density into a bear scale, and ties the cursor's confinement to the run's end through
 * the flag cursor_confined, which both exits test so that a second exit does not release the
 * pointer again.
 */
#include "program/program.h"

#include <algorithm>
#include <cmath>

#include "program/stored_settings.h"

namespace nagiroo {

int scale_for_dpi(double dots_per_inch) {
  // Negated so that NaN, which fails every comparison, also gives 1.
  if (!(dots_per_inch > 0)) return 1;
  // 144 dpi gives 1.5 + 0.5, floored to 2; 120 dpi gives 1.75, floored to 1.
  const double scale = std::floor(dots_per_inch / 96.0 + 0.5);
  // The scales a user may store.
  return static_cast<int>(std::clamp(scale, static_cast<double>(kLeastFixedBearScale),
                                     static_cast<double>(kBearScaleSetting.highest)));
}

void confine_cursor(Program& program, const Rect& rect) {
  program.cursor_confined = true;
  if (program.host.confinement != nullptr) program.host.confinement->confine_pointer(rect);
}

void release_cursor(Program& program) {
  if (program.host.confinement != nullptr) program.host.confinement->release_pointer();
  program.cursor_confined = false;
}

void end_program(Program& program) {
  if (program.cursor_confined) release_cursor(program);
  program.ended = true;
  program.host.end.end_program();
}

void shutdown(Program& program) {
  program.ended = true;
  if (program.cursor_confined) release_cursor(program);
}

}  // namespace nagiroo
