// The still picture the preview shows inside the host's small window.
#pragma once

#include <cstdint>

#include "engine/frame_pipeline.h"
#include "engine/sprite_sheets.h"
#include "engine/surface.h"

namespace nagiroo {

// Composes the preview of `width` x `height` pixels for a background mode: black or the
// screen's top-left corner (from `screen`, unscaled), the trail of mode 2, and rider frame 0
// at (25, 10). Modes other than 0, 1 and 2 give plain black.
Surface compose_preview(std::int16_t background_mode, int width, int height,
                        const SpriteSheets& sheets, ScreenCapture& screen);

}  // namespace nagiroo
