// The four scenes of the ride: each moves, draws one sprite frame into the show's work buffer,
// and picks the next scene.
#pragma once

#include "engine/frame_pipeline.h"

namespace nagiroo {

void scene_walk(Show& show);
void scene_paddle(Show& show);
void scene_ride(Show& show);
void scene_turn(Show& show);

}  // namespace nagiroo
