// nagiroo-render: the animation on a virtual screen, written as a trace, PNG frames or a GIF.
#pragma once

#include <atomic>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "engine/frame_pipeline.h"
#include "engine/sprite_sheets.h"
#include "engine/surface.h"
#include "platform/headless/render_options.h"

namespace nagiroo {

// One line of --trace: the sprite drawn in the tick and the scene record after it.
std::string trace_line(std::uint32_t tick, const Show& show);

// The screen picture for the options: the --desktop file, or the built-in desktop at least as
// large as `width` x `height`.
Surface desktop_picture(const RenderOptions& options, int width, int height);

struct RenderStreams {
  std::ostream& out;             // the trace
  std::ostream& err;             // errors and progress
  bool err_is_terminal = false;  // then long renders draw a progress line on `err`
  bool out_is_terminal = false;  // no progress line while a trace goes to the same terminal
};

using SheetLoader = std::function<SpriteSheets()>;

// Set from a signal handler to stop a render; the outputs are then removed.
extern std::atomic<bool> render_interrupted;
// The signal that stopped it, for the exit status (128 + its number); 0 reads as SIGINT.
extern std::atomic<int> render_stop_signal;

// The whole program after the program name: returns the exit status (0, 1, 2, 141, or 128 and
// the signal's number when a signal stopped it: 129, 130, 143).
// `load_sheets` is called only once the options are known to be good.
int render_main(std::span<const std::string_view> args, const SheetLoader& load_sheets,
                RenderStreams streams);

}  // namespace nagiroo
