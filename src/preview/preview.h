// The still preview inside the host window of the display settings.
#pragma once

namespace nagiroo {

struct Program;

// Places the saver window over the host window, composes the still picture, shows it.
void show_preview(Program& program);

}  // namespace nagiroo
