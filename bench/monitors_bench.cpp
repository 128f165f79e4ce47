// One tick of the saver on two 3840 x 2160 monitors against one, through the program's own
// tick (the saver's timer handler) on the headless front end. bench/run prints the ratios.
//
// Both runs start afresh, tick the same 3000 times, and every bear draws the same random
// numbers, so that two monitors do exactly twice the drawing of one: the ratio shows what the
// second monitor costs beyond its own frames. The two runs go in lockstep, 50 ticks of one,
// then the same 50 of the other, and each stretch counts with the fastest of several rounds,
// so that other work on the machine, which only ever adds time, falls out of the figures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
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
constexpr int kTicks = 3000;  // the walk-in, paddle-outs, rides and wipe-outs of a 4K monitor
constexpr int kStretch = 50;
constexpr int kRounds = 5;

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

// The saver running on `monitors` 4K monitors side by side.
struct SaverRun {
  SaverRun(int monitors, std::int16_t mode, int scale)
      : host(kWidth, kHeight, desktop(), settings_for(mode), scale),
        random(1),
        program(host.parts(), sheets(), random),
        dialog(program) {
    for (int i = 1; i < monitors; ++i) {
      host.add_monitor(Monitor{{i * kWidth, 0, kWidth, kHeight}, scale});
    }
    program.random_for_monitor = [](int) { return std::make_unique<SeededRandom>(1); };
    start_up(program, dialog, request_for(StartMode::saver));
  }
  static HeadlessHost::Settings settings_for(std::int16_t mode) {
    HeadlessHost::Settings settings;
    settings.background_mode = mode;
    return settings;
  }
  // Microseconds for the next `ticks` ticks.
  double tick(int ticks) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < ticks; ++i) host.tick(program);
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
        .count();
  }

  HeadlessHost host;
  SeededRandom random;
  Program program;
  SettingsDialog dialog;
};

// Arguments: background mode, scale. Counters: the microseconds of one tick on one monitor and
// on two, and their ratio.
void BM_TwoMonitorsAgainstOne(benchmark::State& state) {
  const auto mode = static_cast<std::int16_t>(state.range(0));
  const auto scale = static_cast<int>(state.range(1));
  constexpr int kStretches = kTicks / kStretch;
  std::vector<double> fastest_one(kStretches, std::numeric_limits<double>::max());
  std::vector<double> fastest_two(kStretches, std::numeric_limits<double>::max());
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      SaverRun one(1, mode, scale);
      SaverRun two(2, mode, scale);
      if (two.program.other_bears.size() != 1) {
        state.SkipWithError("the saver did not cover both monitors");
        return;
      }
      for (int stretch = 0; stretch < kStretches; ++stretch) {
        const auto at = static_cast<std::size_t>(stretch);
        fastest_one[at] = std::min(fastest_one[at], one.tick(kStretch));
        fastest_two[at] = std::min(fastest_two[at], two.tick(kStretch));
      }
    }
  }
  double one_us = 0;
  double two_us = 0;
  for (int stretch = 0; stretch < kStretches; ++stretch) {
    one_us += fastest_one[static_cast<std::size_t>(stretch)];
    two_us += fastest_two[static_cast<std::size_t>(stretch)];
  }
  state.counters["one_us"] = one_us / kTicks;
  state.counters["two_us"] = two_us / kTicks;
  state.counters["ratio"] = two_us / one_us;
}

BENCHMARK(BM_TwoMonitorsAgainstOne)
    ->ArgNames({"mode", "scale"})
    ->ArgsProduct({{0, 1, 2}, {1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nagiroo

BENCHMARK_MAIN();
