/*
 * Runs the wipe-out scenes one frame at a time and compares what is drawn with a table that holds
 * the right-hand script alone; the left side is checked as its mirror image. A test puts a ShowRig
 * into a scene with enter, queues a random number if a ride tick is to choose the wipe-out, and
 * then calls render_frame once per tick. The position one scene leaves is where the next one
 * starts, so the tests also follow the chain from ride to wipe-out, paddle-out and ride again.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "engine_fixtures.h"

namespace nagiroo {
namespace {

using test::drew;
using test::ShowRig;

// The right wipe-out's script: ticks first..last show `frame` and move by `move` each tick.
struct ScriptRow {
  int first, last, frame, move;
};
// The rows cover ticks 0 to 90 without a gap or overlap. Their moves add up to 127: 2 * (15 + 12 +
// 8 + 5 + 4 + 2) = 92 by tick 11, then 32 at tick 76 and 3 at tick 79.
constexpr ScriptRow kRightScript[] = {
    {0, 1, 0, 15},   {2, 3, 1, 12},   {4, 5, 2, 8},    {6, 7, 3, 5},     {8, 9, 4, 4},
    {10, 11, 5, 2},  {12, 15, 6, 0},  {16, 19, 5, 0},  {20, 23, 6, 0},   {24, 27, 5, 0},
    {28, 31, 6, 0},  {32, 35, 7, 0},  {36, 38, 8, 0},  {39, 41, 9, 0},   {42, 44, 10, 0},
    {45, 47, 11, 0}, {48, 70, 12, 0}, {71, 75, 11, 0}, {76, 76, 13, 32}, {77, 78, 13, 0},
    {79, 79, 14, 3}, {80, 90, 14, 0}};

const ScriptRow& row_at(int tick) {
  for (const ScriptRow& r : kRightScript)
    if (tick >= r.first && tick <= r.last) return r;
  // This failure does not end the test, so a valid row must still be returned.
  ADD_FAILURE() << "no row for tick " << tick;
  return kRightScript[0];
}

struct Side {
  const char* name;
  Scene scene;
  SheetId sheet;
  bool mirrored;
  // Added to pos_x once, at the end of the script, and not negated on the left: -127 + 22 = -105.
  int final_shift;
  int total;
};

class WipeOut : public ::testing::TestWithParam<Side> {};

TEST_P(WipeOut, PlaysItsScriptOver91TicksThenPaddlesOutFromTheShiftedPlace) {
  const Side& side = GetParam();
  ShowRig rig(640, 480, 0);
  const int x0 = 300, y0 = 250;
  // Phase 3 and drift tick 2 are not zero, so the checks after the loop can tell a kept value from
  // a reset one.
  rig.enter(side.scene, x0, y0, /*drift=*/side.mirrored ? -16.0f : 16.0f, /*drift_tick=*/2,
            /*seq_tick=*/0, /*phase=*/3);
  int x = x0;
  for (int tick = 0; tick <= 90; ++tick) {
    const ScriptRow& row = row_at(tick);
    // The left sheet is in reverse order: script frame 0 is cell 14 there, and frame 13 is cell 1.
    const int frame = side.mirrored ? 14 - row.frame : row.frame;
    x += side.mirrored ? -row.move : row.move;
    render_frame(rig.show);
    SCOPED_TRACE(testing::Message() << side.name << " tick " << tick);
    ASSERT_TRUE(drew(rig.show, side.sheet, frame, x, y0));
    ASSERT_EQ(rig.m.pos_y, y0);
    ASSERT_EQ(rig.m.seq_tick, tick + 1);
    // Tick 90 still draws at the unshifted x, but by the end of that frame the scene and pos_x
    // have changed, so both are checked after the loop.
    if (tick < 90) {
      ASSERT_EQ(rig.m.scene, side.scene);
      ASSERT_EQ(rig.m.pos_x, x);
    }
  }
  EXPECT_EQ(x - x0, side.mirrored ? -127 : 127) << "moves of the script alone";
  EXPECT_EQ(rig.m.scene, Scene::paddle_out);
  EXPECT_EQ(rig.m.pos_x, x + side.final_shift) << "the final shift is to the right either way";
  EXPECT_EQ(rig.m.pos_x - x0, side.total);
  EXPECT_EQ(rig.m.phase, 3);
  EXPECT_EQ(rig.m.drift, side.mirrored ? -16.0f : 16.0f);
  EXPECT_EQ(rig.m.drift_tick, 2);
  EXPECT_EQ(rig.random.draws(), 0u);
  render_frame(rig.show);
  EXPECT_TRUE(drew(rig.show, SheetId::rider, 11, x0 + side.total, y0 - 5))
      << "paddle-out, continuing phase 3, 5 pixels higher";
}

INSTANTIATE_TEST_SUITE_P(
    Sides, WipeOut,
    ::testing::Values(Side{"right", Scene::wipeout_right, SheetId::wipeout_r, false, 15, 142},
                      Side{"left", Scene::wipeout_left, SheetId::wipeout_l, true, 22, -105}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(WipeOut, StartsFromTheRideTickThatChoseIt) {
  struct Case {
    float drift;
    Scene scene;
    SheetId sheet;
    int frame;
    int x;  // of the first wipe-out frame
  };
  for (Case c : {Case{16, Scene::wipeout_right, SheetId::wipeout_r, 0, 316 + 15},
                 Case{-16, Scene::wipeout_left, SheetId::wipeout_l, 14, 284 - 15}}) {
    ShowRig rig(640, 480, 0);
    rig.enter(Scene::ride, 300, 200, c.drift, 0, 33);
    rig.random.push({0.45});
    render_frame(rig.show);
    ASSERT_EQ(rig.m.scene, c.scene);
    // The ride tick moves x from 300 to 316 and only selects the scene. Script tick 0 comes with
    // the next frame and adds 15, giving 331.
    ASSERT_EQ(rig.m.seq_tick, 0);
    render_frame(rig.show);
    EXPECT_TRUE(drew(rig.show, c.sheet, c.frame, c.x, 210));
  }
}

TEST(WipeOut, NoEdgeTestDuringTheScriptOrThePaddleOutTheFirstRideBounces) {
  // A right wipe-out at the zone's right end (x 512 on 640) ends at 654, past the bounce limit.
  ShowRig rig(640, 480, 0);
  rig.enter(Scene::ride, 496, 200, 16, 0);
  rig.random.push({0.45});
  render_frame(rig.show);
  ASSERT_EQ(rig.m.scene, Scene::wipeout_right);
  ASSERT_EQ(rig.m.pos_x, 512);
  for (int t = 0; t < 91; ++t) {
    render_frame(rig.show);
    ASSERT_NE(rig.m.scene, Scene::turn);
  }
  ASSERT_EQ(rig.m.scene, Scene::paddle_out);
  EXPECT_EQ(rig.m.pos_x, 654);
  int paddle_ticks = 0;
  while (rig.m.scene == Scene::paddle_out) {
    render_frame(rig.show);
    ++paddle_ticks;
    ASSERT_EQ(rig.m.pos_x, 654);
  }
  // The climb is 5 pixels a tick: (210 + 170) / 5 = 76.
  EXPECT_EQ(paddle_ticks, 76);  // 210 up to -170
  EXPECT_EQ(rig.m.scene, Scene::ride);
  render_frame(rig.show);
  EXPECT_TRUE(drew(rig.show, SheetId::rider, 4, 654, -160));
  EXPECT_EQ(rig.m.scene, Scene::turn);
  EXPECT_EQ(rig.random.draws(), 1u);
}

TEST(WipeOut, Mode2LeavesATrailOfEveryTicksSilhouette) {
  ShowRig rig(640, 480, 2);
  rig.show.background = test::desktop_picture(640, 480);
  rig.enter(Scene::wipeout_right, 100, 200);
  for (int t = 0; t < 91; ++t) {
    render_frame(rig.show);
    // The draw position is read again after each frame because the script moves the figure.
    const SpriteDraw d = rig.show.last_draw;
    // The cell's opaque pixel at (60, 50) of this tick is black in the background now.
    ASSERT_EQ(rig.show.background.pixel(d.x + 60, d.y + 50), kBlack) << t;
  }
}

}  // namespace
}  // namespace nagiroo
