// A made-up desktop for the picture modes when no screen picture is given.
#pragma once

#include "engine/surface.h"

namespace nagiroo {

// Draws a desktop of the 1990s into all of `screen`: a teal ground, a column of icons, two
// windows with title bars and a taskbar. The layout follows the screen's size.
void draw_synthetic_desktop(Surface& screen);

}  // namespace nagiroo
