// The damage pipeline must give the same frames as rebuilding everything every tick, and the
// rectangle it reports must hold every pixel that changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/frame_pipeline.h"
#include "pipeline_fixtures.h"

namespace nagiroo {
namespace {

using pipeline_test::noise_sheets;
using Session = pipeline_test::Session<>;

// The box around every pixel where two frames differ; empty when they are equal.
Rect difference_box(const Surface& a, const Surface& b) {
  // The box starts inside out, so the first differing pixel sets all four sides. The loops take
  // their limits from `a`, so `b` must be at least as large.
  int x0 = a.width(), y0 = a.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < a.height(); ++y) {
    const std::uint32_t* ra = a.row(y);
    const std::uint32_t* rb = b.row(y);
    for (int x = 0; x < a.width(); ++x) {
      if (ra[x] != rb[x]) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
    }
  }
  if (x1 < 0) return {};
  // Both corners are inclusive, hence the + 1: differences in columns 3 to 5 give a width of 3.
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// An empty `inner` fits anywhere, so a tick that changes no pixel passes whatever was reported.
// Right and bottom edges are exclusive and may coincide.
bool contains(const Rect& outer, const Rect& inner) {
  return inner.empty() ||
         (inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
          inner.y + inner.h <= outer.y + outer.h);
}

struct SamenessCase {
  std::int16_t width;  // screen pixels
  std::int16_t height;
  int ticks;
  int scale = 1;
};

class DamagePipeline : public ::testing::TestWithParam<std::tuple<SamenessCase, std::int16_t>> {};

TEST_P(DamagePipeline, FramesEqualTheFullPipelineAndChangesStayInsideTheReportedRectangle) {
  const auto [size, mode] = GetParam();
  static const SpriteSheets sheets = noise_sheets();
  // Both sessions get this one seed, so they see the same random values as long as they draw in
  // step. Width 640 in mode 2 gives 1642.
  const std::uint64_t seed =
      1000u + static_cast<std::uint64_t>(size.width) + static_cast<std::uint64_t>(mode);
  Session reference(size.width, size.height, mode, seed, Pipeline::full, sheets, size.scale);
  Session damage(size.width, size.height, mode, seed, Pipeline::damage, sheets, size.scale);

  start_show(reference.show);
  start_show(damage.show);
  ASSERT_EQ(reference.show.work, damage.show.work) << "first frame";
  EXPECT_EQ(damage.window.changed, damage.show.work.bounds()) << "first frame is whole";

  // A copy, because the next tick changes `work` and the old pixels are needed for the comparison.
  Surface previous = reference.show.work;
  int wipeout_ticks = 0;
  for (int tick = 1; tick <= size.ticks; ++tick) {
    reference.tick();
    damage.tick();
    // The records are compared before the pixels, so a show that took another path is reported as
    // such and not as a picture difference.
    ASSERT_EQ(reference.m, damage.m) << "tick " << tick;
    ASSERT_EQ(reference.show.work, damage.show.work) << "tick " << tick;
    ASSERT_EQ(reference.show.background, damage.show.background) << "tick " << tick;
    // `previous` comes from the reference show, but the equality asserted one tick earlier makes
    // it the damage show's last frame too.
    ASSERT_TRUE(contains(damage.window.changed, difference_box(previous, damage.show.work)))
        << "tick " << tick << ": a pixel changed outside the reported rectangle";
    if (reference.m.scene == Scene::wipeout_right || reference.m.scene == Scene::wipeout_left)
      ++wipeout_ticks;
    previous = reference.show.work;
  }
  // The width is counted in show pixels: 643 at scale 2 gives 321 and must reach a wipe-out, while
  // 961 at scale 3 gives 320 but runs for only 10000 ticks.
  if (size.ticks >= 20000 && size.width / size.scale >= 320) {
    EXPECT_GT(wipeout_ticks, 0) << "the run should pass through a wipe-out";
  }
}

// gtest wants unique names of letters, digits and underscores, as in 643x482_scale2_mode0.
std::string case_name(const ::testing::TestParamInfo<DamagePipeline::ParamType>& info) {
  const auto& [size, mode] = info.param;
  return std::to_string(size.width) + "x" + std::to_string(size.height) +
         (size.scale == 1 ? "" : "_scale" + std::to_string(size.scale)) + "_mode" +
         std::to_string(mode);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, DamagePipeline,
    ::testing::Combine(::testing::Values(SamenessCase{640, 480, 20000},
                                         SamenessCase{101, 77, 20000}, SamenessCase{60, 40, 20000},
                                         SamenessCase{1, 1, 20000}, SamenessCase{1280, 200, 20000}),
                       ::testing::Values<std::int16_t>(0, 1, 2)),
    case_name);

// At a scale above 1, also with a strip of background where the screen is not a multiple of
// the scale.
INSTANTIATE_TEST_SUITE_P(Scaled, DamagePipeline,
                         ::testing::Combine(::testing::Values(SamenessCase{643, 482, 20000, 2},
                                                              SamenessCase{961, 200, 10000, 3},
                                                              SamenessCase{23, 17, 20000, 3}),
                                            ::testing::Values<std::int16_t>(0, 1, 2)),
                         case_name);

}  // namespace
}  // namespace nagiroo
