// One tick of the saver on two 3840 x 2160 monitors against one, through the program's own
// tick (the saver's timer handler) on the headless front end. bench/run prints the ratios.
//
// Every run starts afresh and ticks the same number of times, and every bear draws the same
// random numbers, so that two monitors do exactly twice the drawing of one: the ratio shows
// what the second monitor costs beyond its own frames. The fastest of the repetitions counts,
// as other work on the machine only ever adds time; bench/run interleaves the repetitions of
// all cases, so that a busy spell does not fall on one case alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "assets/embedded_assets.h"
#include "platform/headless/headless_host.h"
#include "program/program.h"
#include "settings_dialog/settings_dialog.h"
#include "startup/start_up.h"

namespace nagiroo {
namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;

const SpriteSheets& sheets() {
  static const SpriteSheets loaded = load_embedded_sprite_sheets();
  return loaded;
}

const Surface& desktop() {
  static const Surface picture = [] {
    Surface d(kWidth * 2, kHeight);
    for (int y = 0; y < d.height(); ++y) {
      for (int x = 0; x < d.width(); ++x) {
        d.set_pixel(x, y, ((x / 64 + y / 64) % 2) != 0 ? 0x3A6EA5u : 0x008080u);
      }
    }
    return d;
  }();
  return picture;
}

// Arguments: monitors (1 or 2), background mode, scale.
void BM_TickMonitors(benchmark::State& state) {
  const auto monitors = static_cast<int>(state.range(0));
  HeadlessHost::Settings settings;
  settings.shadow_mode = static_cast<std::int16_t>(state.range(1));
  const auto scale = static_cast<int>(state.range(2));
  HeadlessHost host("/s", kWidth, kHeight, desktop(), settings, scale);
  if (monitors == 2) host.add_monitor(Monitor{{kWidth, 0, 2 * kWidth, kHeight}, scale});
  SeededRandom random(1);
  Program program(host, sheets(), random);
  program.random_for_monitor = [](int) { return std::make_unique<SeededRandom>(1); };
  SettingsDialog dialog(program, host);
  start_up(program, dialog);
  if (static_cast<int>(program.other_bears.size()) != monitors - 1) {
    state.SkipWithError("the saver did not cover every monitor");
    return;
  }
  for (auto _ : state) host.tick(program);
}

// Through the walk-in, paddle-outs, rides and the first wipe-outs of a 4K monitor.
constexpr int kTicks = 3000;

BENCHMARK(BM_TickMonitors)
    ->ArgNames({"monitors", "mode", "scale"})
    ->ArgsProduct({{1, 2}, {0, 1, 2}, {1, 2}})
    ->Iterations(kTicks)
    ->Repetitions(9)
    ->ComputeStatistics("min",
                        [](const std::vector<double>& times) {
                          return *std::min_element(times.begin(), times.end());
                        })
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace nagiroo

BENCHMARK_MAIN();
