// The two 91-tick wipe-out scripts: thrown off, the board sinks and bobs, the bear climbs back.
#include <array>

#include "engine/checked_narrow.h"
#include "engine/wipeout_sequences.h"

namespace nagiroo {
namespace {

struct ScriptRow {
  std::int16_t first_tick;
  std::int16_t last_tick;
  std::int16_t frame;  // of the right wipe-out; the left shows 14 - frame
  std::int16_t move;   // added to pos_x each tick; the left moves the other way
};

constexpr std::array<ScriptRow, 22> kScript{{
    {0, 1, 0, 15},   {2, 3, 1, 12},   {4, 5, 2, 8},    {6, 7, 3, 5},     {8, 9, 4, 4},
    {10, 11, 5, 2},  {12, 15, 6, 0},  {16, 19, 5, 0},  {20, 23, 6, 0},   {24, 27, 5, 0},
    {28, 31, 6, 0},  {32, 35, 7, 0},  {36, 38, 8, 0},  {39, 41, 9, 0},   {42, 44, 10, 0},
    {45, 47, 11, 0}, {48, 70, 12, 0}, {71, 75, 11, 0}, {76, 76, 13, 32}, {77, 78, 13, 0},
    {79, 79, 14, 3}, {80, 90, 14, 0},
}};
constexpr std::int16_t kScriptTicks = 91;

const ScriptRow& script_row(std::int16_t seq_tick) {
  for (const ScriptRow& row : kScript) {
    if (seq_tick >= row.first_tick && seq_tick <= row.last_tick) return row;
  }
  return kScript.back();
}

// One tick of either wipe-out. The final shift is to the right for both sides: the paddling
// frames hold the bear further left in their cell than the wipe-outs' last frames do.
void wipeout_tick(Show& show, bool to_the_right) {
  SceneRecord& m = show.record;
  const ScriptRow& row = script_row(m.seq_tick);
  m.pos_x = narrow16(m.pos_x + (to_the_right ? row.move : -row.move));
  if (to_the_right) {
    draw_wipeout_r(show, row.frame, kSpriteSize, kSpriteSize);
  } else {
    draw_wipeout_l(show, narrow16(14 - row.frame), kSpriteSize, kSpriteSize);
  }
  m.seq_tick = narrow16(m.seq_tick + 1);
  if (m.seq_tick >= kScriptTicks) {
    m.scene = Scene::paddle_out;
    m.pos_x = narrow16(m.pos_x + (to_the_right ? 15 : 22));
  }
}

}  // namespace

void scene_wipeout_r(Show& show) {
  wipeout_tick(show, true);
}
void scene_wipeout_l(Show& show) {
  wipeout_tick(show, false);
}

}  // namespace nagiroo
