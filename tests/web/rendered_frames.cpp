/*
 * Runs the whole program once in this process on a headless host and collects the frames asked for
 * from inside its event callback, which drives the ticks itself.
 */
#include "web/rendered_frames.h"

#include <algorithm>
#include <stdexcept>

#include "assets/embedded_assets.h"
#include "platform/headless/headless_host.h"
#include "program/program.h"
#include "startup/run_program.h"

namespace nagiroo::webtest {

std::map<int, RenderedFrame> rendered_frames(int width, int height, std::int16_t mode,
                                             std::uint64_t seed, const Surface& desktop,
                                             const std::vector<int>& ticks, int scale) {
  // Loaded on the first call and shared by later ones in the process.
  static const SpriteSheets sheets = load_embedded_sprite_sheets();
  HeadlessHost::Settings settings;
  settings.background_mode = mode;
  HeadlessHost host(width, height, desktop, settings, scale);
  std::map<int, RenderedFrame> frames;
  // Ticks {0, 5, 5} give last = 5: five host ticks, two map entries. An empty list gives 0 and an
  // empty map.
  const int last = ticks.empty() ? 0 : *std::max_element(ticks.begin(), ticks.end());
  // Captures locals by reference, so it must run before this function returns.
  ServedByOneCall events([&](Program& program) {
    for (int tick = 0; tick <= last; ++tick) {
      if (tick > 0) host.tick(program);
      if (std::find(ticks.begin(), ticks.end(), tick) == ticks.end()) continue;
      const Surface* frame = host.frames().latest();
      if (frame == nullptr) throw std::runtime_error("the renderer showed no frame");
      frames[tick] = {*frame, program.record.scene};
    }
  });
  run_program(
      {request_for(StartMode::saver), host.parts(), events, sheets, random_for_monitor(seed)});
  return frames;
}

}  // namespace nagiroo::webtest
