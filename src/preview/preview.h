// The still preview inside the host window of the display settings.
#pragma once

namespace nagiroo {

struct Program;

// Places Form1 over the host window, composes the still picture, shows it.
void show_preview(Program& program);

}  // namespace nagiroo
