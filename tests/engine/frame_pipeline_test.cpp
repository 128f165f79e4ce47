/*
 * Runs the show frame by frame against a fake desktop, a scripted random source and a sink that
 * keeps a window image, then checks pixels and the scene record. start_show puts the walker at the
 * right edge and presents the first frame; later ticks go through render_frame or next_frame,
 * which draw into the work buffer and hand the sink a changed rectangle. The sink copies only that
 * rectangle, so comparing its window with a full expected picture also tests whether the rectangle
 * was large enough. Random values must be queued before the tick that draws them, because an empty
 * queue counts as a failure.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine_fixtures.h"

namespace nagiroo {
namespace {

using test::desktop_picture;
using test::drew;
using test::ShowRig;
using test::sprite_colour;

// Both ways of rebuilding the work buffer must give the window the same frames.
class Pipelines : public ::testing::TestWithParam<Pipeline> {};
// The lambda gives the two runs readable suffixes instead of indices. A suffix may hold only
// letters, digits and underscores, and must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Both, Pipelines, ::testing::Values(Pipeline::full, Pipeline::damage),
                         [](const auto& param_info) {
                           // Whatever is not `full` is called "damage", so a third Pipeline value
                           // added to the list would need its own name here to avoid a duplicate.
                           return std::string(param_info.param == Pipeline::full ? "full"
                                                                                 : "damage");
                         });

TEST_P(Pipelines, StartShow_FirstFrameIsWalkerFrame4JustInsideTheRightEdge) {
  // The middle size is lower than the 84-pixel walker cell: y becomes 77 - 85 = -8, which puts the
  // cell's top row above the screen and leaves the expected picture wholly black.
  for (auto [w, h] : {std::pair{640, 480}, std::pair{101, 77}, std::pair{1920, 1080}}) {
    ShowRig rig(w, h, 0, GetParam());
    start_show(rig.show);
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    EXPECT_TRUE(drew(rig.show, SheetId::walker, 4, w - 5, h - 85));
    EXPECT_EQ(rig.m.scene, Scene::walk_in);
    EXPECT_EQ(rig.m.phase, 2);
    EXPECT_EQ(rig.m.step, 5);
    EXPECT_EQ(rig.m.pos_x, w - 5);
    EXPECT_EQ(rig.m.pos_y, h - 85);
    EXPECT_EQ(rig.random.log, "") << "the walk-in draws no random number before its end";
    ASSERT_EQ(rig.sink.presents, 1) << "start_show presents the first frame itself";
    EXPECT_EQ(rig.sink.changes[0], (Rect{0, 0, w, h})) << "the first frame is a whole frame";
    const Surface& frame = rig.sink.window;
    ASSERT_EQ(frame.width(), w);
    ASSERT_EQ(frame.height(), h);
    // Only the five leftmost columns of the 84-pixel cell can be on the screen: of its opaque
    // pixels just the one at (0, 0), when it is not above the top; nothing wraps.
    Surface expected(w, h);
    // The next opaque pixel sits at column 5 of the cell, so it lands on x = w, one past the last
    // column. It would show up at the left of a following row if clipping were missing.
    if (h - 85 >= 0) expected.set_pixel(w - 5, h - 85, sprite_colour(SheetId::walker, 4, 0));
    EXPECT_EQ(frame, expected) << "black background with the walker's visible part";
  }
}

TEST_P(Pipelines, StartShow_CapturesTheDesktopOnlyInModes1And2) {
  struct Case {
    std::int16_t mode;
    int captures;
  };
  // Modes 3 and -1 stand for values outside the known range: they are expected to behave like mode
  // 0, with no capture and a plain black background.
  for (Case c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{3, 0}, Case{-1, 0}}) {
    ShowRig rig(320, 200, c.mode, GetParam());
    start_show(rig.show);
    EXPECT_EQ(rig.screen.captures, c.captures) << "mode " << c.mode;
    const Surface background = c.captures ? desktop_picture(320, 200) : Surface(320, 200);
    EXPECT_EQ(rig.show.background, background) << "mode " << c.mode;
    for (int t = 0; t < 300; ++t) {  // walk-in, its end and into the paddle-out
      // One value per tick is more than the scenes use. The surplus stays in the queue and does no
      // harm, while a shortage would fail the test.
      rig.random.push({0.5});
      next_frame(rig.show);
    }
    EXPECT_EQ(rig.screen.captures, c.captures) << "capture happens once, at the start";
    // In mode 2 the rider stamps its silhouette into the background during these ticks, so it may
    // differ from the captured desktop by now.
    if (c.mode != 2) {
      EXPECT_EQ(rig.show.background, background) << "mode " << c.mode;
    }
  }
}

TEST_P(Pipelines, StartShow_RestartsTheWalkInEvenAfterTheShowHasRun) {
  ShowRig rig(640, 480, 0, GetParam());
  start_show(rig.show);
  // One value has to last for all 200 ticks: it is used up when the walk-in ends, and the ticks
  // after that must manage without another draw.
  rig.random.push({0.25});
  for (int t = 0; t < 200; ++t) render_frame(rig.show);
  ASSERT_EQ(rig.m.scene, Scene::paddle_out);
  start_show(rig.show);
  EXPECT_TRUE(drew(rig.show, SheetId::walker, 4, 635, 395));
  EXPECT_EQ(rig.m.scene, Scene::walk_in);
  // A second start must clear the old picture as well as the scene record, so the expected frame
  // is built from black again rather than from the last one shown.
  Surface expected(640, 480);
  expected.set_pixel(635, 395, sprite_colour(SheetId::walker, 4, 0));
  EXPECT_EQ(rig.sink.window, expected) << "nothing of the paddling bear is left";
}

// Before the start the walker waits at x = 640, one column beyond the right edge, and y = 480 - 85
// = 395. The first tick then takes it one step of 5 to x = 635, where the start_show tests find
// it.
TEST(SceneReset, BeforeTheShowPlacesTheWalkerAndDrawsNothing) {
  ShowRig rig(640, 480, 0);
  scene_reset(rig.show);
  EXPECT_EQ(rig.m.step, 5);
  EXPECT_EQ(rig.m.pos_x, 640);
  EXPECT_EQ(rig.m.pos_y, 395);
  EXPECT_EQ(rig.m.scene, Scene::walk_in);
  EXPECT_EQ(rig.m.phase, 1);
  EXPECT_EQ(rig.sink.presents, 0);
}

// Once the show is running, scene_reset must be a no-op at whatever point it is called. It is
// therefore tried before each of 400 ticks, which run through the walk-in and on into later
// scenes.
TEST(SceneReset, AfterTheStartChangesNothing) {
  ShowRig rig(640, 480, 2);
  start_show(rig.show);
  rig.random.push({0.7, 0.1, 0.9, 0.3, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
  for (int t = 0; t < 400; ++t) {
    const SceneRecord before = rig.m;
    // Mode 2 makes this copy worthwhile: the background gathers stamps as the show runs, and a
    // reset that restored the plain desktop would be noticed.
    const Surface bkg = rig.show.background;
    scene_reset(rig.show);
    ASSERT_EQ(rig.m, before) << "tick " << t;
    ASSERT_EQ(rig.show.background, bkg);
    if (rig.random.left() == 0) rig.random.push({0.5});
    render_frame(rig.show);
  }
}

TEST_P(Pipelines, RenderFrame_PresentsTheFrameOncePerCall) {
  ShowRig rig(300, 200, 2, GetParam());
  start_show(rig.show);
  rig.random.push({0.5});
  for (int t = 1; t <= 400; ++t) {
    if (rig.random.left() == 0) rig.random.push({0.5});
    render_frame(rig.show);
    // The extra one is the frame that start_show presented before the loop.
    ASSERT_EQ(rig.sink.presents, t + 1);
    const Rect changed = rig.sink.changes.back();
    if (GetParam() == Pipeline::full) {
      ASSERT_EQ(changed, (Rect{0, 0, 300, 200})) << t;
    } else {
      // A rectangle that equals its own intersection with the frame does not reach outside it, so
      // the sink can copy it as it stands.
      ASSERT_EQ(intersect(changed, Rect{0, 0, 300, 200}), changed) << "inside the frame " << t;
    }
    // This is the check that catches a damage rectangle that is too small. Pixels outside it keep
    // their old value in the window, so a place the sprite has left but the rectangle missed would
    // differ from the work buffer.
    ASSERT_EQ(rig.sink.window, rig.show.work) << "the window shows the work buffer " << t;
  }
}

TEST_P(Pipelines, RenderFrame_EachFrameStartsFromAFreshCopyOfTheBackground) {
  // Mode 1: every presented frame is the desktop plus exactly one sprite frame.
  ShowRig rig(300, 200, 1, GetParam());
  // Mode 1 is used because it shows the desktop without stamping it, so the same clean picture can
  // serve as the base of the expected frame on every tick.
  start_show(rig.show);
  rig.random.push({0.5});
  for (int t = 0; t < 150; ++t) {
    render_frame(rig.show);
    const Surface& frame = rig.sink.window;
    const SpriteDraw d = rig.show.last_draw;
    // The cell size decides where the points at the cell's far edge lie, so it has to follow the
    // sheet when the show passes from the walker to the rider.
    const int cell = d.sheet == SheetId::walker ? 84 : 100;
    Surface expected = desktop_picture(300, 200);
    const auto points = test::cell_points(cell);
    for (std::size_t p = 0; p < points.size(); ++p) {
      const int x = d.x + points[p].x, y = d.y + points[p].y;
      if (x >= 0 && y >= 0 && x < 300 && y < 200)
        expected.set_pixel(x, y, sprite_colour(d.sheet, d.frame, static_cast<int>(p)));
    }
    ASSERT_EQ(frame, expected) << "tick " << t;
  }
}

TEST_P(Pipelines, RenderFrame_AnUnknownSceneShowsTheBackgroundAlone) {
  for (Scene scene : {Scene::none, static_cast<Scene>(7), static_cast<Scene>(-1)}) {
    ShowRig rig(200, 150, 1, GetParam());
    // The show is not started here, so nothing captures the desktop and the background has to be
    // filled by hand.
    rig.show.background = desktop_picture(200, 150);
    // The place is well inside the screen, so a sprite drawn by mistake would be visible and not
    // clipped away.
    rig.enter(scene, 20, 20);
    const SceneRecord before = rig.m;
    render_frame(rig.show);
    ASSERT_EQ(rig.sink.presents, 1);
    // The sink first fills its window with a marker colour, so even with no sprite the first
    // changed rectangle must cover the whole frame for this to hold.
    EXPECT_EQ(rig.sink.window, desktop_picture(200, 150)) << static_cast<int>(scene);
    EXPECT_EQ(rig.m, before) << static_cast<int>(scene);
    EXPECT_EQ(rig.show.last_draw.sheet, SheetId::none) << static_cast<int>(scene);
  }
}

TEST_P(Pipelines, RenderFrame_Mode2StampShowsFromTheNextFrameAndPilesUp) {
  ShowRig rig(300, 250, 2, GetParam());
  rig.show.background = desktop_picture(300, 250);
  const Surface desktop = rig.show.background;
  // The first tick moves before it draws, so the bear placed at y = 100 appears at 95. Its white
  // pixel, at (5, 3) in the cell, is then at (45, 98).
  rig.enter(Scene::paddle_out, 40, 100);  // paddling up: 5 pixels a tick, frames 10, 10, 11, 11
  render_frame(rig.show);
  ASSERT_TRUE(drew(rig.show, SheetId::rider, 10, 40, 95));
  const Surface first = rig.sink.window;
  // The opaque white pixel of the cell shows white in its own frame...
  EXPECT_EQ(first.pixel(45, 98), kWhite);
  // ...and everything outside the six opaque pixels is the untouched desktop.
  EXPECT_EQ(first.pixel(46, 98), desktop.pixel(46, 98));
  render_frame(rig.show);
  ASSERT_TRUE(drew(rig.show, SheetId::rider, 10, 40, 90));
  const Surface second = rig.sink.window;
  // ...and black in the next one, where the sprite has moved on and the stamp is left.
  EXPECT_EQ(second.pixel(45, 98), kBlack);
  // These are two more pixels of the first frame's stamp: the cell corner at (40, 95), and the
  // point (99, 50), which gives 40 + 99 = 139 and 95 + 50 = 145.
  EXPECT_EQ(second.pixel(40, 95), kBlack);
  EXPECT_EQ(second.pixel(139, 145), kBlack);
  // The current sprite covers its own stamp, so the corner still has its image colour in this
  // frame.
  EXPECT_EQ(second.pixel(40, 90), sprite_colour(SheetId::rider, 10, 0));
  // With the two ticks above this makes twelve, taking y from 100 down to 40 in steps of 5. The
  // loop below visits those twelve places through the point (99, 50) of the cell.
  for (int t = 0; t < 10; ++t) render_frame(rig.show);
  // Every place stamped on the way up stays black.
  for (int y = 95; y >= 40; y -= 5) EXPECT_EQ(rig.show.background.pixel(139, y + 50), kBlack) << y;
}

TEST_P(Pipelines, RenderFrame_Mode2WalkInLeavesTheDesktopUntouched) {
  ShowRig rig(640, 480, 2, GetParam());
  start_show(rig.show);
  const Surface desktop = desktop_picture(640, 480);
  // start_show counts as the first tick, so the loop covers ticks 2 to 167. No random value is
  // queued yet, which means a draw during the walk-in would fail the test.
  for (int tick = 2; tick < 168; ++tick) {
    next_frame(rig.show);
  }
  ASSERT_EQ(rig.m.scene, Scene::walk_in);
  // Leaving the walk-in takes a random draw, so the value must be in the queue before the last
  // tick.
  rig.random.push({0.5});
  render_frame(rig.show);  // the 168th walk-in tick ends the walk-in
  ASSERT_EQ(rig.m.scene, Scene::paddle_out);
  EXPECT_EQ(rig.show.background, desktop);
}

}  // namespace
}  // namespace nagiroo
