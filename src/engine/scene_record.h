// The state of one bear's show, which the scenes read and write.
#pragma once

#include <cstdint>

namespace nagiroo {

// What the bear is doing; the numbers are those the trace prints.
enum class Scene : std::int16_t {
  none = 0,  // the show has not started
  paddle_out = 1,
  ride = 2,
  turn = 3,
  wipeout_right = 4,
  wipeout_left = 5,
  walk_in = 6,
};

// One instance per bear: where it is and what it is doing. Everything starts at zero.
struct SceneRecord {
  std::int16_t pos_x = 0;  // left edge of the sprite frame, pixels
  std::int16_t pos_y = 0;  // top edge of the sprite frame, pixels
  Scene scene = Scene::none;
  std::int16_t phase = 0;  // frame phase of walk-in (1-8) and paddle-out (1-4); 0 = not started
  std::int16_t step = 0;   // motion step, 5 once the show runs
  float drift = 0;         // sideways speed while riding; whole numbers only
  std::int16_t scr_w = 0;  // drawing area: pixels full screen, twips in the preview
  std::int16_t scr_h = 0;
  std::int16_t drift_tick = 0;  // ride ticks since drift last changed
  std::int16_t seq_tick = 0;    // tick counter of the turn and the wipe-outs

  friend bool operator==(const SceneRecord&, const SceneRecord&) = default;
};

}  // namespace nagiroo
