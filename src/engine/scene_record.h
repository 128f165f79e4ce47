// The module-level state every procedure of the program reads and writes.
#pragma once

#include <cstdint>

namespace nagiroo {

inline constexpr std::int16_t kTrue = -1;
inline constexpr std::int16_t kFalse = 0;

struct Point32 {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const Point32&, const Point32&) = default;
};

// One instance per run; everything starts at zero. Fields in their order of declaration.
struct Module1 {
  std::int16_t pos_x = 0;     // left edge of the sprite frame, pixels
  std::int16_t pos_y = 0;     // top edge of the sprite frame, pixels
  std::int16_t scene = 0;     // 1 paddle, 2 ride, 3 turn, 4/5 wipe-out right/left, 6 walk-in
  std::int16_t phase = 0;     // frame phase of walk-in (1-8) and paddle-out (1-4); 0 = not started
  std::int16_t step = 0;      // motion step, 5 once the show runs
  std::int16_t speed = 0;     // timer interval, ms ("tiko speed")
  float drift = 0;            // sideways speed while riding; whole numbers only
  std::int16_t org_left = 0;  // saver window position, twips
  std::int16_t org_top = 0;
  std::int16_t scr_w = 0;  // drawing area: pixels full screen, twips in the preview
  std::int16_t scr_h = 0;
  std::int16_t saver_on = 0;  // kTrue only in the full-screen run
  std::int16_t mouse_x = 0;   // input snapshot of the previous tick
  std::int16_t mouse_y = 0;
  std::int16_t caret_x = 0;
  std::int16_t caret_y = 0;
  std::int16_t mouse_mode = 0;   // "mouse mode": 0 any movement ends, 1 only click or key
  std::int16_t shadow_mode = 0;  // "kage mode": 0 black, 1 desktop, 2 desktop wiped out
  std::int16_t drift_tick = 0;   // ride ticks since drift last changed
  std::int16_t seq_tick = 0;     // tick counter of the turn and the wipe-outs
  Point32 caret_pt;
  Point32 mouse_pt;

  friend bool operator==(const Module1&, const Module1&) = default;
};

}  // namespace nagiroo
