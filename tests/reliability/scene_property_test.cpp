// Many shows on screens from 1x1 to 7680x4320: after every tick the scene record stays within
// its promised ranges and no 16-bit narrowing fails.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/checked_narrow.h"
#include "engine/frame_pipeline.h"
#include "engine/random_source.h"
#include "reliability/scene_invariants.h"

namespace nagiroo::reliability {
namespace {

// Mostly the extreme draws 0 and just below 1, which push the bear to the ends of every range
// (the walk-in's landing place, the largest drift changes, every wipe-out taken).
class ExtremeRandom final : public RandomSource {
 public:
  explicit ExtremeRandom(std::uint64_t seed) : state_(seed) {}
  void reseed_from_clock() override {}

 protected:
  double next_value() override {
    const double r = splitmix64_uniform(state_);
    if (r < 0.4) return 0.0;
    if (r < 0.8) return std::nextafter(1.0, 0.0);
    return splitmix64_uniform(state_);
  }

 private:
  std::uint64_t state_;
};

class NullSink final : public FrameSink {
 public:
  void present(const Surface&, const Rect&) override {}
};

struct ScreenCase {
  int w;
  int h;
  int ticks;
  bool drawn = true;  // false: the buffers stay empty, so every transfer clips to nothing and
                      // only the scene logic runs (cheap on the largest screens)
};

// Runs one show and returns the first fault, or an empty string.
std::string run_show(const ScreenCase& screen_case, std::int16_t mode, RandomSource& random) {
  static const SpriteSheets sheets = blob_sheets();
  SceneRecord m;
  m.scr_w = narrow16(screen_case.w);
  m.scr_h = narrow16(screen_case.h);
  PatternScreen screen;
  NullSink sink;
  Show show(m, sheets, random, screen, sink);
  show.background_mode = mode;
  if (screen_case.drawn) show.size_buffers();
  for (int tick = 0; tick < screen_case.ticks; ++tick) {
    try {
      if (tick == 0) {
        start_show(show);
      } else {
        next_frame(show);
      }
    } catch (const std::exception& error) {
      return "tick " + std::to_string(tick) + ": " + error.what();
    }
    const std::string violation = scene_violation(m);
    if (!violation.empty()) return "tick " + std::to_string(tick) + ": " + violation;
  }
  return {};
}

const std::vector<ScreenCase>& screen_cases() {
  static const std::vector<ScreenCase> cases = [] {
    std::vector<ScreenCase> list{
        {1, 1, 4000},       {1, 4320, 4000},    {7680, 1, 4000},    {2, 3, 4000},
        {69, 85, 4000},     {70, 86, 4000},     {100, 100, 4000},   {101, 110, 4000},
        {125, 110, 4000},   {320, 200, 6000},   {640, 480, 6000},   {1024, 768, 6000},
        {1920, 1080, 8000}, {2560, 1440, 6000}, {3840, 2160, 4000}, {7680, 4320, 6000},
    };
    // And screens of any size in between, for the scene logic alone.
    std::uint64_t state = 0x5eed;
    for (int i = 0; i < 16; ++i) {
      const int w = 1 + static_cast<int>(splitmix64_uniform(state) * 7680);
      const int h = 1 + static_cast<int>(splitmix64_uniform(state) * 4320);
      list.push_back({w, h, 3000, false});
    }
    return list;
  }();
  return cases;
}

TEST(SceneProperty, RecordStaysInRangeOnEveryScreenAndSeed) {
  std::uint64_t seed = 1;
  for (ScreenCase screen_case : screen_cases()) {
    screen_case.drawn = false;
    for (std::int16_t mode = 0; mode <= 2; ++mode) {
      for (int run = 0; run < 3; ++run) {
        SeededRandom random(seed++);
        EXPECT_EQ(run_show(screen_case, mode, random), "")
            << screen_case.w << "x" << screen_case.h << " mode " << mode << " seed " << seed - 1;
      }
    }
  }
}

// The same with the buffers sized, so every transfer at every screen size really runs (and the
// sanitizers see it), in the mode that draws the most.
TEST(SceneProperty, DrawingOnEveryScreenStaysInsideTheBuffers) {
  std::uint64_t seed = 1000;
  for (ScreenCase screen_case : screen_cases()) {
    if (!screen_case.drawn) continue;
    screen_case.ticks = 1500;
    SeededRandom random(seed++);
    EXPECT_EQ(run_show(screen_case, 2, random), "")
        << screen_case.w << "x" << screen_case.h << " seed " << seed - 1;
  }
}

TEST(SceneProperty, RecordStaysInRangeUnderExtremeDraws) {
  for (ScreenCase screen_case : screen_cases()) {
    screen_case.drawn = false;
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
      ExtremeRandom random(seed);
      EXPECT_EQ(run_show(screen_case, 2, random), "")
          << screen_case.w << "x" << screen_case.h << " seed " << seed;
    }
  }
}

// The bounds themselves: the walk-in's first frame sits at scr_w and the paddle-out starts a
// third of a screen below the bottom; both lie inside.
TEST(SceneProperty, BoundsHoldTheStartingPlaces) {
  for (const ScreenCase& screen_case : screen_cases()) {
    const SceneBounds b = scene_bounds(screen_case.w, screen_case.h);
    EXPECT_LE(screen_case.w, b.max_x);
    EXPECT_LE(screen_case.h + static_cast<int>(std::nearbyint(screen_case.h / 3.0)), b.max_y);
  }
}

// A bounce in the ride's last tick above the bottom exit: the turn goes on down, and only the
// ride tick after it ends the ride, 129 pixels below the bottom edge.
TEST(SceneProperty, TurnAtTheBottomGoesFurtherDownThanTheRideEnds) {
  static const SpriteSheets sheets = blob_sheets();
  SceneRecord m;
  m.scr_w = 320;
  m.scr_h = 200;
  SeededRandom random(1);
  PatternScreen screen;
  NullSink sink;
  Show show(m, sheets, random, screen, sink);
  show.size_buffers();
  start_show(show);
  m.scene = Scene::ride;
  m.pos_x = 300;  // beyond scr_w - 70: this tick bounces
  m.pos_y = 200 + 89;
  m.drift = 0;
  m.drift_tick = 0;

  std::vector<int> ys;
  std::vector<Scene> scenes;
  for (int tick = 0; tick < 4; ++tick) {
    render_frame(show);
    ys.push_back(m.pos_y);
    scenes.push_back(m.scene);
  }
  EXPECT_EQ(ys, (std::vector<int>{299, 309, 319, 329}));
  EXPECT_EQ(scenes, (std::vector<Scene>{Scene::turn, Scene::turn, Scene::ride, Scene::paddle_out}));
  EXPECT_GT(329, promised_max_y(200));
  EXPECT_EQ(scene_bounds(320, 200).max_y, 329);
  for (int h : {384, 480, 1080, 4320}) EXPECT_EQ(scene_bounds(320, h).max_y, promised_max_y(h));
}

}  // namespace
}  // namespace nagiroo::reliability
