// The walk-in, the paddle-out, the ride and the turn.
#include <array>
#include <cmath>

#include "engine/checked_narrow.h"
#include "engine/scene_machine.h"

namespace nagiroo {
namespace {

constexpr std::array<std::int16_t, 8> kWalkFrames{4, 0, 3, 0, 4, 1, 2, 1};

// A fresh random value, as every draw of the show is made: reseed, then draw once.
double fresh_random(Show& show) {
  show.random.reseed_from_clock();
  return show.random.next_uniform();
}

// The riding pose for a sideways speed: frame 0 hard right to 9 hard left. Each limit belongs
// to the band nearer zero.
std::int16_t ride_frame(float drift) {
  if (drift > 18) return 0;
  if (drift > 15) return 1;
  if (drift > 8) return 2;
  if (drift > 5) return 3;
  if (drift > 2) return 4;
  if (drift >= -2) return 5;
  if (drift >= -5) return 6;
  if (drift >= -8) return 7;
  if (drift >= -15) return 8;
  return 9;
}

}  // namespace

void scene_walk(Show& show) {
  SceneRecord& m = show.record;
  const bool known_phase = m.phase >= 1 && m.phase <= 8;
  const std::int16_t frame = kWalkFrames[known_phase ? static_cast<std::size_t>(m.phase - 1) : 0];
  m.phase = narrow16(m.phase + 1);
  if (m.phase > 8) m.phase = 1;
  m.pos_x = narrow16(m.pos_x - m.step);
  draw_walker(show, frame, kWalkerSize, kWalkerSize);

  if (m.pos_x <= -200) {
    m.step = 5;
    const double r = fresh_random(show);
    m.pos_x = narrow16(static_cast<int>(std::floor(r * (m.scr_w - 100))) + 50);
    m.pos_y = round16(m.scr_h + m.scr_h / 3.0);
    m.scene = Scene::paddle_out;
    m.phase = 1;
    m.drift = 0;
    m.drift_tick = 0;
    m.seq_tick = 0;
  }
}

void scene_paddle(Show& show) {
  SceneRecord& m = show.record;
  const std::int16_t frame = m.phase <= 2 ? 10 : 11;
  m.phase = narrow16(m.phase + 1);
  if (m.phase > 4) m.phase = 1;
  m.pos_y = narrow16(m.pos_y - m.step);
  draw_rider(show, frame, kSpriteSize, kSpriteSize);

  if (m.pos_y <= -170) {
    m.drift = 0;
    m.scene = Scene::ride;
  }
}

void scene_ride(Show& show) {
  SceneRecord& m = show.record;
  m.pos_y = narrow16(m.pos_y + 2 * m.step);
  m.pos_x = round16(static_cast<float>(m.pos_x) + std::floor(m.drift));

  m.drift_tick = narrow16(m.drift_tick + 1);
  float change = 0;
  if (m.drift_tick >= 4) {
    change = static_cast<float>(std::floor(fresh_random(show) * 9) - 4);
    m.drift_tick = 0;
  }

  // A fast ride through the middle of the screen may end in a wipe-out, judged on the drift
  // from before this tick's change.
  const bool in_wipeout_zone = m.pos_y <= m.scr_h * 0.9 && m.pos_y >= m.scr_h * 0.2 &&
                               m.pos_x <= m.scr_w * 0.8 && m.pos_x >= m.scr_w * 0.3;
  if (in_wipeout_zone) {
    if (m.drift <= -14 && std::floor(fresh_random(show) * 10) + 1 >= 5) {
      m.scene = Scene::wipeout_left;
      m.seq_tick = 0;
    }
    if (m.drift >= 14 && std::floor(fresh_random(show) * 10) + 1 >= 5) {
      m.scene = Scene::wipeout_right;
      m.seq_tick = 0;
    }
  }

  m.drift += change;
  if (m.drift >= 24) {
    m.drift = 20;
  } else if (m.drift <= -24) {
    m.drift = -20;
  }
  std::int16_t frame = ride_frame(m.drift);

  // A bounce off a side edge overrides the pose and any wipe-out.
  if (m.pos_x > m.scr_w - 70) {
    m.drift = -12;
    frame = 4;
    m.scene = Scene::turn;
    m.seq_tick = 0;
  } else if (m.pos_x < -30) {
    m.drift = 12;
    frame = 6;
    m.scene = Scene::turn;
    m.seq_tick = 0;
  }
  draw_rider(show, frame, kSpriteSize, kSpriteSize);

  // Riding out at the bottom overrides everything chosen above.
  if (m.pos_y >= m.scr_h + 100) m.scene = Scene::paddle_out;
}

void scene_turn(Show& show) {
  SceneRecord& m = show.record;
  m.pos_y = narrow16(m.pos_y + 2 * m.step);
  std::int16_t frame;
  if (m.drift <= 0) {
    frame = m.seq_tick == 0 ? 6 : 7;
  } else {
    frame = m.seq_tick == 0 ? 5 : 4;
  }
  draw_rider(show, frame, kSpriteSize, kSpriteSize);
  m.seq_tick = narrow16(m.seq_tick + 1);
  if (m.seq_tick >= 2) m.scene = Scene::ride;
}

}  // namespace nagiroo
