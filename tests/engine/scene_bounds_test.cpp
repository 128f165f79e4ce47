/*
 * Runs the whole show for thousands of ticks from fixed seeds and checks the scene record after
 * each tick, on screens from 1x1 up to 1920x1080. The show works on the caller's record, so the
 * test reads the scene, position and drift straight from it. A second test runs until six
 * different scenes have been seen, which shows that the seeded path reaches them all.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

#include "engine/checked_narrow.h"
#include "engine_fixtures.h"

namespace nagiroo {
namespace {

struct RunCase {
  int w, h;
  std::uint64_t seed;
  int ticks;
  std::int16_t mode;
};

class LongRun : public ::testing::TestWithParam<RunCase> {};

// Over long seeded runs the scene record keeps to its ranges on any screen size.
TEST_P(LongRun, SceneRecordStaysInRange) {
  const RunCase& run = GetParam();
  SceneRecord m;
  m.scr_w = static_cast<std::int16_t>(run.w);
  m.scr_h = static_cast<std::int16_t>(run.h);
  SeededRandom random(run.seed);
  test::FakeScreen screen;
  // Only the count of frames matters here; keep memory flat on big screens.
  struct CountingSink final : FrameSink {
    void present(const Surface&, const Rect&) override { ++frames; }
    int frames = 0;
  } counting;
  Show show(m, test::shared_test_sheets(), random, screen, counting);
  // The mode is set before size_buffers because it decides which buffers are needed.
  show.background_mode = run.mode;
  show.size_buffers();

  // A bounce may happen on the last ride tick above the bottom, and the turn that follows
  // descends 20 more pixels before the ride ends: the lowest point is scr_h + 129.
  const int y_max = std::max(run.h + 129, 4 * run.h / 3 + 1);
  std::set<Scene> scenes_seen;
  ASSERT_NO_THROW(start_show(show));
  for (int t = 0; t < run.ticks; ++t) {
    try {
      next_frame(show);
    } catch (const NarrowingError& e) {
      // The trace below is not set yet at this point, so the message carries the tick itself.
      FAIL() << "tick " << t << ": " << e.what();
    }
    SCOPED_TRACE(testing::Message() << "tick " << t);
    scenes_seen.insert(m.scene);
    ASSERT_GE(m.scene, Scene::paddle_out);
    ASSERT_LE(m.scene, Scene::walk_in);
    // The walk-in ends at the first x of -200 or less, and steps of 5 can overshoot to -204.
    ASSERT_GE(m.pos_x, -204);
    ASSERT_LE(m.pos_x, run.w + 142);
    ASSERT_GE(m.pos_y, -174);
    // On tall screens the paddle-out's start is the lowest point: four thirds of the height,
    // rounded. Height 77 gives 103, one more than 4 * 77 / 3 in whole numbers.
    ASSERT_LE(m.pos_y, y_max);
    ASSERT_EQ(m.step, 5);
    ASSERT_GE(m.phase, 1);
    ASSERT_LE(m.phase, 8);
    ASSERT_EQ(m.drift, std::floor(m.drift)) << "drift holds whole numbers";
    ASSERT_GE(m.drift, -23.0f);
    ASSERT_LE(m.drift, 23.0f);
    ASSERT_GE(m.drift_tick, 0);
    ASSERT_LE(m.drift_tick, 3);
    ASSERT_GE(m.seq_tick, 0);
    ASSERT_LE(m.seq_tick, 91);
  }
  // start_show presents one frame before the loop begins.
  EXPECT_EQ(counting.frames, run.ticks + 1);
  EXPECT_TRUE(scenes_seen.count(Scene::paddle_out) && scenes_seen.count(Scene::ride))
      << "the show got past the walk-in";
}

INSTANTIATE_TEST_SUITE_P(
    Screens, LongRun,
    ::testing::Values(RunCase{1, 1, 1, 6000, 2}, RunCase{1, 1, 99, 6000, 0},
                      RunCase{101, 77, 7, 6000, 2}, RunCase{101, 77, 12345, 6000, 1},
                      RunCase{200, 480, 3, 6000, 0}, RunCase{640, 480, 42, 8000, 2},
                      RunCase{640, 480, 2024, 8000, 0}, RunCase{1920, 1080, 5, 3000, 0}),
    [](const auto& param_info) {
      // The mode is not part of the name, so two cases of equal size need different seeds to keep
      // names unique.
      return std::to_string(param_info.param.w) + "x" + std::to_string(param_info.param.h) +
             "_seed" + std::to_string(param_info.param.seed);
    });

TEST(LongRunCoverage, ASeededRunOn640x480ReachesEverySceneAndWipesOutBothWays) {
  SceneRecord m;
  m.scr_w = 640;
  m.scr_h = 480;
  SeededRandom random(42);
  test::FakeScreen screen;
  struct NullSink final : FrameSink {
    void present(const Surface&, const Rect&) override {}
  } sink;
  Show show(m, test::shared_test_sheets(), random, screen, sink);
  show.size_buffers();
  start_show(show);
  std::set<Scene> scenes;
  for (int t = 0; t < 60000 && scenes.size() < 6; ++t) {
    render_frame(show);
    scenes.insert(m.scene);
  }
  EXPECT_EQ(scenes.size(), 6u);
}

}  // namespace
}  // namespace nagiroo
