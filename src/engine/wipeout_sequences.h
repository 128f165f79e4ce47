// The two wipeouts, to the right and to the left: each tick draws the scripted frame into the
// show's work buffer; after the last one the bear paddles out again.
#pragma once

#include "engine/frame_pipeline.h"

namespace nagiroo {

void scene_wipeout_r(Show& show);
void scene_wipeout_l(Show& show);

}  // namespace nagiroo
