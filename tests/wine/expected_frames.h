// What the saver and the preview must show, composed by the engine itself.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "engine/surface.h"

namespace nagiroo::wine_test {

// Calls `each(tick, frame)` for the first `count` frames of a full-screen show of
// width x height over `desktop` (used in background modes 1 and 2); tick 1 is the frame
// start_show draws. Stops early when `each` returns false.
void for_each_show_frame(std::int16_t background_mode, const Surface& desktop, int count,
                         const std::function<bool(int, const Surface&)>& each);

// The first frame of a full-screen show on a width x height monitor at `scale`, over the
// top-left of `desktop` (modes 1 and 2).
Surface first_show_frame(std::int16_t background_mode, const Surface& desktop, int width,
                         int height, int scale = 1);

// The ticks of frames `from` to `to` (1 is the first frame) of a show over black on a
// width x height monitor with the random numbers of `seed`, by the hash of each frame.
std::map<std::uint64_t, int> show_frame_ticks(int width, int height, std::uint64_t seed, int from,
                                              int to);

// The still preview of width x height for a background mode, over `desktop`.
Surface expected_preview(std::int16_t background_mode, const Surface& desktop, int width,
                         int height);

// A hash of the pixels, to look frames up by.
std::uint64_t pixel_hash(const Surface& picture);

// The number of pixels that differ.
long differing_pixels(const Surface& a, const Surface& b);

}  // namespace nagiroo::wine_test
