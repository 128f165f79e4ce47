// The state of one bear's show, which the scenes, the saver and the dialog read and write.
#pragma once

#include <cstdint>

#include "engine/geometry.h"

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

// One instance per bear; everything starts at zero.
struct SceneRecord {
  std::int16_t pos_x = 0;  // left edge of the sprite frame, pixels
  std::int16_t pos_y = 0;  // top edge of the sprite frame, pixels
  Scene scene = Scene::none;
  std::int16_t phase = 0;     // frame phase of walk-in (1-8) and paddle-out (1-4); 0 = not started
  std::int16_t step = 0;      // motion step, 5 once the show runs
  std::int16_t speed = 0;     // timer interval, ms ("tiko speed")
  float drift = 0;            // sideways speed while riding; whole numbers only
  std::int16_t org_left = 0;  // saver window position, twips
  std::int16_t org_top = 0;
  std::int16_t scr_w = 0;  // drawing area: pixels full screen, twips in the preview
  std::int16_t scr_h = 0;
  bool saver_on = false;     // only in the full-screen run
  std::int16_t mouse_x = 0;  // input snapshot of the previous tick
  std::int16_t mouse_y = 0;
  std::int16_t caret_x = 0;
  std::int16_t caret_y = 0;
  std::int16_t mouse_mode = 0;   // "mouse mode": 0 any movement ends, 1 only click or key
  std::int16_t shadow_mode = 0;  // "kage mode": 0 black, 1 desktop, 2 desktop wiped out
  std::int16_t drift_tick = 0;   // ride ticks since drift last changed
  std::int16_t seq_tick = 0;     // tick counter of the turn and the wipe-outs
  Point caret_pt;
  Point mouse_pt;

  friend bool operator==(const SceneRecord&, const SceneRecord&) = default;
};

}  // namespace nagiroo
