/*
 * Drives the bear's scenes one tick at a time and checks the sprite drawn, the scene record and
 * the random draws after each. A test either starts a show from the walk-in or uses `enter` to put
 * the record at a chosen moment, then advances it through the frame functions or by calling one
 * scene function directly. Random values must be queued before the tick that uses them, because
 * the scripted source reports a failure when it is asked for a value it does not have. The tests
 * follow the bear's route from walk-in through paddle-out and ride to the turn; of the wipe-outs,
 * only the moment they begin is checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/scene_machine.h"
#include "engine_fixtures.h"

namespace nagiroo {
namespace {

using test::drew;
using test::ShowRig;

// ---- walk-in ----

TEST(WalkIn, FramesCycleAndTheBearWalksFivePixelsATick) {
  // Eight ticks make one round of walker frames; tick 9 shows frame 4 again.
  constexpr int kCycle[] = {4, 0, 3, 0, 4, 1, 2, 1};
  ShowRig rig(640, 480, 0);
  // Starting the show already draws the first walk-in tick, at 635, so the loop below advances
  // only from tick 2 on.
  start_show(rig.show);
  // Fields the walk-in must leave alone until its end, when it clears them.
  rig.m.drift = 7;
  rig.m.drift_tick = 3;
  rig.m.seq_tick = 9;
  for (int tick = 1; tick <= 168; ++tick) {
    if (tick > 1) {
      // The value is queued only for the closing tick, so a draw on an earlier tick fails at once.
      if (tick == 168) rig.random.push({0.5});
      next_frame(rig.show);
    }
    SCOPED_TRACE(testing::Message() << "walk-in tick " << tick);
    ASSERT_TRUE(drew(rig.show, SheetId::walker, kCycle[(tick - 1) % 8], 640 - 5 * tick, 395));
    // The last tick is left out here because by then the record holds the paddle-out's start,
    // although the walker was still drawn at 640 - 5 * 168 = -200.
    if (tick < 168) {
      ASSERT_EQ(rig.m.scene, Scene::walk_in);
      ASSERT_EQ(rig.m.pos_x, 640 - 5 * tick);
      ASSERT_EQ(rig.m.drift, 7.0f);
      ASSERT_EQ(rig.random.log, "");
    }
  }
  // The 168th tick drew at -200 and ended the walk-in.
  EXPECT_EQ(rig.random.log, "RD") << "reseed, then one draw";
  EXPECT_EQ(rig.m.scene, Scene::paddle_out);
  EXPECT_EQ(rig.m.step, 5);
  EXPECT_EQ(rig.m.pos_x, 320);  // floor(0.5 * 540) + 50
  EXPECT_EQ(rig.m.pos_y, 640);  // 480 + 480 / 3
  EXPECT_EQ(rig.m.phase, 1);
  EXPECT_EQ(rig.m.drift, 0.0f);
  EXPECT_EQ(rig.m.drift_tick, 0);
  EXPECT_EQ(rig.m.seq_tick, 0);
  render_frame(rig.show);
  EXPECT_TRUE(drew(rig.show, SheetId::rider, 10, 320, 635)) << "first paddle-out tick";
}

// The walk-in ends at the first x at or below -200: from 101, tick 60 draws at -199 and tick 61 at
// -204. The column is floor(r * (w - 100)) + 50, and the floor matters when w is below 100: width
// 1 with r 0.5 gives floor(-49.5) + 50 = 0, where truncation would give 1. The height is h * 4 / 3
// rounded to nearest, so 77 gives 102.67 and then 103.
TEST(WalkIn, EndPlacesTheBearBelowTheScreenAtARandomColumn) {
  struct Case {
    int w, h;
    double r;
    int ticks;   // walk-in ticks, the start frame included
    int last_x;  // where the last walker frame is drawn
    int x, y;    // the paddle-out's start
  };
  for (Case c :
       {Case{640, 480, 0.0, 168, -200, 50, 640}, Case{640, 480, 0.5, 168, -200, 320, 640},
        Case{640, 480, 0.999999, 168, -200, 589, 640}, Case{1920, 1080, 0.5, 424, -200, 960, 1440},
        Case{101, 77, 0.5, 61, -204, 50, 103}, Case{1, 1, 0.5, 41, -204, 0, 1},
        Case{1, 1, 0.25, 41, -204, 25, 1}, Case{2, 2, 0.0, 41, -203, 50, 3}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " r " << c.r);
    ShowRig rig(c.w, c.h, 0);
    start_show(rig.show);
    for (int tick = 2; tick <= c.ticks; ++tick) {
      ASSERT_EQ(rig.m.scene, Scene::walk_in) << tick;
      // Exactly one value is supplied, for the tick expected to end the scene; ending earlier
      // fails the scene check above, and a second draw would find the queue empty.
      if (tick == c.ticks) rig.random.push({c.r});
      render_frame(rig.show);
    }
    EXPECT_EQ(rig.show.last_draw.x, c.last_x);
    EXPECT_EQ(rig.m.scene, Scene::paddle_out);
    EXPECT_EQ(rig.m.pos_x, c.x);
    EXPECT_EQ(rig.m.pos_y, c.y);
    EXPECT_EQ(rig.random.draws(), 1u);
  }
}

// ---- paddle-out ----

TEST(PaddleOut, TwoTicksPerFrameStraightUpUntilMinus170) {
  ShowRig rig(640, 480, 0);
  // Drift and both counters start at odd values, so that any write to them during the paddle-out
  // shows.
  rig.enter(Scene::paddle_out, 123, 640, /*drift=*/7, /*drift_tick=*/2, /*seq_tick=*/5,
            /*phase=*/1);
  for (int tick = 1; tick <= 162; ++tick) {
    render_frame(rig.show);
    SCOPED_TRACE(testing::Message() << "paddle tick " << tick);
    // The frame comes from the phase before it advances: phases 1 and 2 show frame 10, phases 3
    // and 4 show frame 11.
    const int frame = ((tick - 1) % 4) < 2 ? 10 : 11;
    ASSERT_TRUE(drew(rig.show, SheetId::rider, frame, 123, 640 - 5 * tick));
    // The phase runs 1 to 4 and wraps: after tick 3 it is 4, after tick 4 it is 1 again.
    ASSERT_EQ(rig.m.phase, tick % 4 + 1);
    ASSERT_EQ(rig.m.drift_tick, 2);
    ASSERT_EQ(rig.m.seq_tick, 5);
    if (tick < 162) {
      ASSERT_EQ(rig.m.scene, Scene::paddle_out);
      ASSERT_EQ(rig.m.drift, 7.0f);
    }
  }
  // 640 - 5 * 162 = -170, so landing exactly on the limit ends the scene.
  EXPECT_EQ(rig.m.pos_y, -170);
  EXPECT_EQ(rig.m.scene, Scene::ride);
  EXPECT_EQ(rig.m.drift, 0.0f);
  EXPECT_EQ(rig.random.draws(), 0u);
  render_frame(rig.show);
  EXPECT_TRUE(drew(rig.show, SheetId::rider, 5, 123, -160)) << "the ride starts from there";
}

TEST(PaddleOut, ContinuesThePhaseItFinds) {
  ShowRig rig(640, 480, 0);
  rig.enter(Scene::paddle_out, 10, 300, 0, 0, 0, /*phase=*/3);
  // Phase 3 is halfway through the cycle, so frame 11 comes first and frame 10 only after the wrap
  // to phase 1.
  for (int expected : {11, 11, 10, 10, 11}) {
    render_frame(rig.show);
    EXPECT_EQ(rig.show.last_draw.frame, expected);
  }
}

TEST(PaddleOut, EndsAtTheFirstHeightAtOrAboveMinus170) {
  ShowRig rig(640, 480, 0);
  // From -163 the steps of 5 miss -170: -168 is still short of it, and -173 ends the scene without
  // being pulled back to the limit.
  rig.enter(Scene::paddle_out, 10, -163, 3);
  scene_paddle(rig.show);
  EXPECT_EQ(rig.m.pos_y, -168);
  EXPECT_EQ(rig.m.scene, Scene::paddle_out);
  scene_paddle(rig.show);
  EXPECT_EQ(rig.m.pos_y, -173);
  EXPECT_EQ(rig.m.scene, Scene::ride);
  EXPECT_EQ(rig.m.drift, 0.0f);
}

// ---- ride ----

int band_frame(int drift) {
  struct Band {
    int lo, hi, frame;
  };
  constexpr Band kBands[] = {{19, 23, 0}, {16, 18, 1}, {9, 15, 2},  {6, 8, 3},    {3, 5, 4},
                             {-2, 2, 5},  {-5, -3, 6}, {-8, -6, 7}, {-15, -9, 8}, {-23, -16, 9}};
  for (Band b : kBands)
    if (drift >= b.lo && drift <= b.hi) return b.frame;
  return -1;
}

TEST(Ride, FrameFollowsTheDriftBands) {
  for (int d = -23; d <= 23; ++d) {
    ShowRig rig(640, 480, 0);
    // Height 0 keeps the bear above the wipe-out zone and `drift_tick` 0 is three ticks away from
    // a drift change, so the drift alone decides the frame.
    rig.enter(Scene::ride, 100, 0, static_cast<float>(d), /*drift_tick=*/0);
    scene_ride(rig.show);
    SCOPED_TRACE(testing::Message() << "drift " << d);
    EXPECT_TRUE(drew(rig.show, SheetId::rider, band_frame(d), 100 + d, 10));
    EXPECT_EQ(rig.m.drift, static_cast<float>(d));
    EXPECT_EQ(rig.m.drift_tick, 1);
    EXPECT_EQ(rig.m.scene, Scene::ride);
    EXPECT_EQ(rig.random.draws(), 0u) << "outside the zone and off the fourth tick";
  }
}

TEST(Ride, BandEdgesAsListed) {
  // Both limits of every band, each belonging to the band nearer zero.
  const std::pair<int, int> kEdges[] = {{2, 5},  {3, 4},  {5, 4},  {6, 3},  {8, 3},   {9, 2},
                                        {15, 2}, {16, 1}, {18, 1}, {19, 0}, {-2, 5},  {-3, 6},
                                        {-5, 6}, {-6, 7}, {-8, 7}, {-9, 8}, {-15, 8}, {-16, 9}};
  // This calls no engine code: it guards the table that the other ride tests take their expected
  // frames from.
  for (auto [d, frame] : kEdges) EXPECT_EQ(band_frame(d), frame) << d;
}

// The change is floor(r * 9) - 4, from -4 to 4: r 0.12 gives floor(1.08) - 4 = -3. The limit acts
// only when the sum passes 23, and then sets 20: 20 + 3 stays 23, but 20 + 4 and 23 + 4 both
// become 20. The negative side mirrors this.
TEST(Ride, DriftChangesEveryFourthTickAndIsClampedTo20) {
  struct Case {
    float before;
    double r;
    float after;
  };
  for (Case c : {Case{0, 0.0, -4}, Case{0, 0.12, -3}, Case{0, 0.5, 0}, Case{0, 0.999, 4},
                 Case{20, 0.95, 20}, Case{20, 0.85, 23}, Case{19, 0.95, 23}, Case{23, 0.95, 20},
                 Case{23, 0.5, 23}, Case{-20, 0.0, -20}, Case{-20, 0.15, -23}, Case{-19, 0.0, -23},
                 Case{-23, 0.05, -20}, Case{-23, 0.5, -23}}) {
    ShowRig rig(640, 480, 0);
    rig.enter(Scene::ride, 100, 0, c.before, /*drift_tick=*/3);
    rig.random.push({c.r});
    scene_ride(rig.show);
    SCOPED_TRACE(testing::Message() << "drift " << c.before << " r " << c.r);
    EXPECT_EQ(rig.random.log, "RD");
    EXPECT_EQ(rig.m.drift, c.after);
    EXPECT_EQ(rig.m.drift_tick, 0);
    EXPECT_EQ(rig.m.pos_x, 100 + static_cast<int>(c.before)) << "moved by the old drift";
    EXPECT_EQ(rig.show.last_draw.frame, band_frame(static_cast<int>(c.after)))
        << "frame from the new drift";
  }
}

TEST(Ride, DriftTickCountsToFourBetweenDraws) {
  ShowRig rig(640, 480, 0);
  // Nine ticks from -170 end at -80, well above the wipe-out zone, so each logged draw belongs to
  // a drift change.
  rig.enter(Scene::ride, 100, -170, 0, 0);
  const int kTicks[] = {1, 2, 3, 0, 1, 2, 3, 0, 1};
  std::string log;
  for (int t = 0; t < 9; ++t) {
    if (kTicks[t] == 0) {
      rig.random.push({0.5});
      log += "RD";
    }
    scene_ride(rig.show);
    EXPECT_EQ(rig.m.drift_tick, kTicks[t]) << t;
    EXPECT_EQ(rig.random.log, log) << t;
  }
}

// One tick can draw twice, with a reseed before each draw: first for the drift change, then for
// the wipe-out. The tick that starts a wipe-out still draws the rider, in the frame of the changed
// drift, and the wipe-out sheets take over later.
TEST(Ride, WipeOutIsJudgedOnTheDriftBeforeItsChangeAndDrawnAfterTheChange) {
  struct Case {
    float drift;
    std::vector<double> values;  // the change first, then the wipe-out chance
    const char* log;
    Scene scene;
    float drift_after;
  };
  // 13 rising to 17 is judged on 13: not at all. 14 falling to 10 is judged on 14.
  for (const Case& c :
       {Case{13, {0.999}, "RD", Scene::ride, 17},
        Case{14, {0.0, 0.45}, "RDRD", Scene::wipeout_right, 10},
        Case{-14, {0.999, 0.45}, "RDRD", Scene::wipeout_left, -10},
        Case{-13, {0.0}, "RD", Scene::ride, -17}, Case{14, {0.5, 0.35}, "RDRD", Scene::ride, 14}}) {
    ShowRig rig(640, 480, 0);
    rig.enter(Scene::ride, 300, 200, c.drift, /*drift_tick=*/3, /*seq_tick=*/7);
    rig.random.push(c.values);
    scene_ride(rig.show);
    SCOPED_TRACE(testing::Message() << "drift " << c.drift);
    EXPECT_EQ(rig.random.log, c.log);
    EXPECT_EQ(rig.m.scene, c.scene);
    EXPECT_EQ(rig.m.drift, c.drift_after);
    // Starting a wipe-out resets `seq_tick`, while staying in the ride leaves it alone.
    EXPECT_EQ(rig.m.seq_tick, c.scene == Scene::ride ? 7 : 0);
    EXPECT_EQ(rig.m.pos_x, 300 + static_cast<int>(c.drift));
    EXPECT_TRUE(drew(rig.show, SheetId::rider, band_frame(static_cast<int>(c.drift_after)),
                     300 + static_cast<int>(c.drift), 210));
  }
}

// Low values keep the bear riding and high ones tip it over; the cases place the limit between
// 0.39 and 0.45. The sign of the drift picks the side.
TEST(Ride, WipeOutChanceIsSixInTen) {
  struct Case {
    float drift;
    double r;
    Scene scene;
  };
  for (Case c :
       {Case{14, 0.0, Scene::ride}, Case{14, 0.35, Scene::ride}, Case{14, 0.39, Scene::ride},
        Case{14, 0.45, Scene::wipeout_right}, Case{14, 0.999, Scene::wipeout_right},
        Case{23, 0.7, Scene::wipeout_right}, Case{-14, 0.35, Scene::ride},
        Case{-14, 0.45, Scene::wipeout_left}, Case{-23, 0.999, Scene::wipeout_left}}) {
    ShowRig rig(640, 480, 0);
    // The bear stands inside the zone and `drift_tick` is 0, so the single draw is the wipe-out
    // chance and not a drift change.
    rig.enter(Scene::ride, 300, 200, c.drift, 0);
    rig.random.push({c.r});
    scene_ride(rig.show);
    EXPECT_EQ(rig.m.scene, c.scene) << c.drift << " r " << c.r;
    EXPECT_EQ(rig.random.log, "RD");
  }
}

TEST(Ride, DriftOf13IsNeverJudged14Always) {
  constexpr std::pair<int, int> kCases[] = {{-15, 1}, {-14, 1}, {-13, 0}, {0, 0}, {13, 0}, {14, 1}};
  for (auto [d, draws] : kCases) {
    ShowRig rig(640, 480, 0);
    // Three ticks from `drift_tick` 0 stop just short of the drift change on the fourth, so the
    // count holds wipe-out draws only.
    rig.enter(Scene::ride, 300, 150, static_cast<float>(d), 0);
    // Three ticks in a row in the zone, each judged with a fresh draw.
    for (int t = 0; t < 3; ++t) {
      // The value 0.0 keeps the bear riding, so the next tick can judge it again.
      if (draws) rig.random.push({0.0});
      scene_ride(rig.show);
    }
    EXPECT_EQ(rig.random.draws(), static_cast<std::uint64_t>(3 * draws)) << d;
    EXPECT_EQ(rig.m.scene, Scene::ride);
  }
}

// The zone runs from 0.3 to 0.8 of the width and from 0.2 to 0.9 of the height, limits included.
// For 101 x 77 that is 30.3 to 80.8 and 15.4 to 69.3, so 31 and 16 are inside while 30 and 15 are
// not.
TEST(Ride, WipeOutZoneBounds) {
  struct Case {
    int w, h;
    int x, y;  // the position after this tick's move
    bool in;
  };
  for (Case c : {Case{640, 480, 192, 96, true}, Case{640, 480, 512, 432, true},
                 Case{640, 480, 192, 432, true}, Case{640, 480, 512, 96, true},
                 Case{640, 480, 191, 200, false}, Case{640, 480, 513, 200, false},
                 Case{640, 480, 300, 95, false}, Case{640, 480, 300, 433, false},
                 Case{101, 77, 31, 16, true}, Case{101, 77, 31, 69, true},
                 Case{101, 77, 30, 40, false}, Case{101, 77, 31, 15, false},
                 Case{101, 77, 31, 70, false}, Case{1920, 1080, 576, 216, true},
                 Case{1920, 1080, 1536, 972, true}, Case{1920, 1080, 1537, 500, false}}) {
    ShowRig rig(c.w, c.h, 0);
    // The start is set back by one tick's move, 14 across and 10 down, so the bear lands exactly
    // on the listed place. Drift 14 is the smallest that is judged.
    rig.enter(Scene::ride, c.x - 14, c.y - 10, 14, 0);
    if (c.in) rig.random.push({0.0});
    scene_ride(rig.show);
    EXPECT_EQ(rig.random.draws(), c.in ? 1u : 0u)
        << c.w << "x" << c.h << " at " << c.x << "," << c.y;
  }
}

// The limits, -30 and the width less 70, are tested after the move, and standing exactly on one is
// no bounce: 550 + 20 = 570 rides on, 551 + 20 = 571 turns. A bounce sets the drift to 12 away
// from the edge and draws its own frame, 4 or 6, not the frame of the new drift's band.
TEST(Ride, BouncesOffTheSideEdges) {
  struct Case {
    int x;  // before the move
    float drift;
    bool bounce;
    int frame;
    float drift_after;
  };
  for (Case c :
       {Case{570, 0, false, 5, 0}, Case{571, 0, true, 4, -12}, Case{550, 20, false, 0, 20},
        Case{551, 20, true, 4, -12}, Case{560, -20, false, 9, -20}, Case{-30, 0, false, 5, 0},
        Case{-31, 0, true, 6, 12}, Case{-10, -20, false, 9, -20}, Case{-11, -20, true, 6, 12},
        Case{-10, -23, true, 6, 12}, Case{-40, 12, false, 2, 12}, Case{580, -12, false, 8, -12}}) {
    ShowRig rig(640, 480, 0);
    rig.enter(Scene::ride, c.x, 0, c.drift, 0, /*seq_tick=*/9);
    scene_ride(rig.show);
    SCOPED_TRACE(testing::Message() << "x " << c.x << " drift " << c.drift);
    const int x = c.x + static_cast<int>(c.drift);
    EXPECT_TRUE(drew(rig.show, SheetId::rider, c.frame, x, 10));
    EXPECT_EQ(rig.m.pos_x, x);
    EXPECT_EQ(rig.m.drift, c.drift_after);
    EXPECT_EQ(rig.m.scene, c.bounce ? Scene::turn : Scene::ride);
    EXPECT_EQ(rig.m.seq_tick, c.bounce ? 0 : 9);
  }
}

TEST(Ride, BounceOverridesTheDriftChangeOfTheSameTick) {
  ShowRig rig(640, 480, 0);
  rig.enter(Scene::ride, 571, 0, 0, 3);
  // This draw would raise the drift to 4; the bounce is handled later in the tick and replaces it
  // with -12.
  rig.random.push({0.999});
  scene_ride(rig.show);
  EXPECT_EQ(rig.random.log, "RD");
  EXPECT_EQ(rig.m.drift, -12.0f);
  EXPECT_EQ(rig.show.last_draw.frame, 4);
}

TEST(Ride, BounceOverridesAWipeOut) {
  // On a 200 pixel wide screen the zone (x 60 to 160) reaches past the bounce limit (130).
  ShowRig rig(200, 480, 0);
  // The move ends at 140, inside the zone and past the bounce limit at once, and 0.999 would tip
  // the bear over.
  rig.enter(Scene::ride, 126, 200, 14, 0);
  rig.random.push({0.999});
  scene_ride(rig.show);
  EXPECT_EQ(rig.random.log, "RD") << "the wipe-out was still judged";
  EXPECT_EQ(rig.m.scene, Scene::turn);
  EXPECT_EQ(rig.m.drift, -12.0f);
  EXPECT_EQ(rig.m.seq_tick, 0);
  EXPECT_TRUE(drew(rig.show, SheetId::rider, 4, 140, 210));
}

// The ride ends once y after the move reaches the screen height plus 100: 569 moves to 579 and
// rides on, 570 moves to 580 and ends. A bounce on that same tick still leaves its frame and drift
// behind; only its change of scene is lost.
TEST(Ride, EndsAtTheBottomAndThatOverridesABounce) {
  struct Case {
    int x, y;  // before the move
    Scene scene;
    int frame;
    float drift_after;
  };
  for (Case c : {Case{300, 569, Scene::ride, 5, 0}, Case{300, 570, Scene::paddle_out, 5, 0},
                 Case{300, 600, Scene::paddle_out, 5, 0}, Case{571, 570, Scene::paddle_out, 4, -12},
                 Case{-31, 575, Scene::paddle_out, 6, 12}, Case{571, 569, Scene::turn, 4, -12}}) {
    ShowRig rig(640, 480, 0);
    rig.enter(Scene::ride, c.x, c.y, 0, 0, 4, /*phase=*/3);
    scene_ride(rig.show);
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(rig.m.scene, c.scene);
    EXPECT_TRUE(drew(rig.show, SheetId::rider, c.frame, c.x, c.y + 10));
    EXPECT_EQ(rig.m.drift, c.drift_after);
    EXPECT_EQ(rig.m.phase, 3) << "the paddle-out continues its phase";
    EXPECT_EQ(rig.m.pos_x, c.x);
  }
}

TEST(Ride, BounceAtTheBottomLeavesItsDriftUntilThePaddleOutClearsIt) {
  ShowRig rig(640, 480, 0);
  rig.enter(Scene::ride, 571, 570, 0, 0);
  render_frame(rig.show);
  ASSERT_EQ(rig.m.scene, Scene::paddle_out);
  render_frame(rig.show);
  EXPECT_TRUE(drew(rig.show, SheetId::rider, 10, 571, 575));
  // The paddle-out clears the drift when it ends, not when it starts, so the bounce's value
  // survives until then.
  EXPECT_EQ(rig.m.drift, -12.0f);
  while (rig.m.scene == Scene::paddle_out) render_frame(rig.show);
  EXPECT_EQ(rig.m.drift, 0.0f);
  EXPECT_EQ(rig.m.pos_y, -170);
}

// ---- turn ----

TEST(Turn, BounceThenTwoTurnTicksThenRideTheOtherWay) {
  struct Case {
    int x;
    int frames[4];
    int x_after;  // position of the first ride tick after the turn
    int last_frame;
  };
  // The first frame is the bounce, the next two are the turn, and the last is the ride with the
  // new drift. The turn moves the bear down by 10 a tick but not sideways, so x changes only on
  // the last tick: 571 - 12 = 559.
  for (Case c : {Case{571, {4, 6, 7, 8}, 559, 8}, Case{-31, {6, 5, 4, 2}, -19, 2}}) {
    ShowRig rig(640, 480, 0);
    rig.enter(Scene::ride, c.x, 100, 0, 0);
    const Scene scenes[] = {Scene::turn, Scene::turn, Scene::ride, Scene::ride};
    // The turn counts its two ticks in `seq_tick` and leaves it at 2; the ride does not reset it.
    const int seq[] = {0, 1, 2, 2};
    for (int t = 0; t < 4; ++t) {
      render_frame(rig.show);
      SCOPED_TRACE(testing::Message() << "x " << c.x << " tick " << t);
      const int x = t < 3 ? c.x : c.x_after;
      EXPECT_TRUE(drew(rig.show, SheetId::rider, c.frames[t], x, 110 + 10 * t));
      EXPECT_EQ(rig.m.scene, scenes[t]);
      EXPECT_EQ(rig.m.seq_tick, seq[t]);
    }
    EXPECT_EQ(rig.random.draws(), 0u);
  }
}

TEST(Turn, FramesByDriftSign) {
  // A drift of 0 takes the same frames as a negative one.
  constexpr std::tuple<float, int, int> kCases[] = {{-12.0f, 6, 7}, {0.0f, 6, 7}, {12.0f, 5, 4}};
  for (auto [drift, f0, f1] : kCases) {
    ShowRig rig(640, 480, 0);
    rig.enter(Scene::turn, 50, 20, drift, 2, 0);
    scene_turn(rig.show);
    EXPECT_TRUE(drew(rig.show, SheetId::rider, f0, 50, 30));
    EXPECT_EQ(rig.m.scene, Scene::turn);
    scene_turn(rig.show);
    EXPECT_TRUE(drew(rig.show, SheetId::rider, f1, 50, 40));
    EXPECT_EQ(rig.m.scene, Scene::ride);
    EXPECT_EQ(rig.m.drift, drift);
    EXPECT_EQ(rig.m.drift_tick, 2);
  }
}

TEST(Turn, NearTheBottomRunsBothTicksAndTheRideEndsOnTheNext) {
  ShowRig rig(640, 480, 0);
  // The bounce happens one tick before the bottom would be reached. The turn then carries the bear
  // to 589 and 599, past the limit of 580, and the next ride tick ends the ride at 609.
  rig.enter(Scene::ride, 571, 569, 0, 0);
  render_frame(rig.show);  // 579: not yet at the bottom, bounces
  ASSERT_EQ(rig.m.scene, Scene::turn);
  render_frame(rig.show);  // the turn makes no bottom test
  render_frame(rig.show);
  EXPECT_EQ(rig.m.pos_y, 599);
  EXPECT_EQ(rig.m.scene, Scene::ride);
  render_frame(rig.show);
  EXPECT_TRUE(drew(rig.show, SheetId::rider, 8, 559, 609));
  EXPECT_EQ(rig.m.scene, Scene::paddle_out);
}

}  // namespace
}  // namespace nagiroo
