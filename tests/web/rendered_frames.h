// The frames nagiroo-render draws, made in this process by its own front end.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/scene_record.h"
#include "engine/surface.h"

namespace nagiroo::webtest {

struct RenderedFrame {
  Surface frame;
  Scene scene = Scene::none;
};

// Frame N (0: the one start-up draws, then one per tick) for each N of `ticks`, of
// `nagiroo-render --size WIDTHxHEIGHT --mode MODE --seed SEED --desktop PICTURE --scale SCALE`.
std::map<int, RenderedFrame> rendered_frames(int width, int height, std::int16_t mode,
                                             std::uint64_t seed, const Surface& desktop,
                                             const std::vector<int>& ticks, int scale = 1);

}  // namespace nagiroo::webtest
