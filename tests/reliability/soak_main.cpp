// Runs the show for a long time on one screen and checks the scene record after every tick and
// the resident memory throughout. Usage:
//   nagiroo_soak [--ticks N] [--mode 0|1|2] [--size WxH] [--seed N|clock] [--progress N]
//                [--pipeline damage|full]
// Exits 0 when every tick was sound, 1 at the first fault, 2 for a bad command line.
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "assets/embedded_assets.h"
#include "engine/bmp_decoder.h"
#include "engine/checked_narrow.h"
#include "engine/frame_pipeline.h"
#include "engine/random_source.h"
#include "reliability/scene_invariants.h"

namespace nagiroo::reliability {
namespace {

// Runs one show headless, tick by tick, and turns what it observes into an exit code. The command
// line fills this struct, whose defaults stand for each option not given, and run_soak builds the
// show from it. After each tick the loop checks the scene record that the show works on, while
// CheckingSink counts the frames presented and the changed rectangles out of bounds. Those counts
// and the growth in memory are judged only once the last tick is done, so a scene fault ends a run
// early but a bad rectangle does not.
struct SoakOptions {
  long long ticks = 4'320'000;  // a day at 20 ms a tick
  std::int16_t mode = 0;
  int width = 1920;
  int height = 1080;
  std::uint64_t seed = 1;
  bool clock_seeded = false;
  long long progress = 0;  // print a line every this many ticks; 0 for none
  Pipeline pipeline = Pipeline::damage;
};

// Succeeds only when strtoll stops at the very end of the text, so "20x" and "" are refused. The
// copy supplies the terminating null that strtoll needs and a string_view lacks: the width in
// "1920x1080" is followed directly by the x.
bool parse_number(std::string_view text, long long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const std::string copy(text);
  out = std::strtoll(copy.c_str(), &end, 10);
  return end == copy.c_str() + copy.size();
}

// Options come in name and value pairs. A value that fails its test falls through the chain to the
// last else, just like an unknown name. On false, options may be partly filled, and main then
// leaves them unused.
bool parse_options(int argc, char** argv, SoakOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (i + 1 >= argc) return false;
    // Steps onto the value here; the loop's own increment then moves to the next name.
    const std::string_view value = argv[++i];
    long long number = 0;
    if (arg == "--ticks" && parse_number(value, number) && number > 0) {
      options.ticks = number;
    } else if (arg == "--mode" && parse_number(value, number) && number >= 0 && number <= 2) {
      options.mode = static_cast<std::int16_t>(number);
    } else if (arg == "--size") {
      const auto x = value.find('x');
      long long w = 0;
      long long h = 0;
      // Splits at the first x, so "800x600x2" fails because "600x2" is no number. The upper limit
      // of 16000 keeps both sides within the 16 bits of the scene record.
      if (x == std::string_view::npos || !parse_number(value.substr(0, x), w) ||
          !parse_number(value.substr(x + 1), h) || w < 1 || h < 1 || w > 16000 || h > 16000)
        return false;
      options.width = static_cast<int>(w);
      options.height = static_cast<int>(h);
    } else if (arg == "--seed" && value == "clock") {
      options.clock_seeded = true;
    } else if (arg == "--seed" && parse_number(value, number) && number >= 0) {
      options.seed = static_cast<std::uint64_t>(number);
    } else if (arg == "--pipeline" && (value == "damage" || value == "full")) {
      options.pipeline = value == "full" ? Pipeline::full : Pipeline::damage;
    } else if (arg == "--progress" && parse_number(value, number) && number >= 0) {
      options.progress = number;
    } else {
      return false;
    }
  }
  return true;
}

// Falls back to blob sheets when the embedded pictures cannot be decoded; embedded tells the
// caller which set it got, for the opening line of the report.
SpriteSheets sheets_for_soak(bool& embedded) {
  try {
    embedded = true;
    return load_embedded_sprite_sheets();
  } catch (const PictureError&) {
    embedded = false;
    return blob_sheets();
  }
}

// Takes each frame as a window would and checks that a changed part lies inside it.
class CheckingSink final : public FrameSink {
 public:
  void present(const Surface& frame, const Rect& changed) override {
    ++frames;
    // The right and bottom edges are exclusive: on a frame 1920 wide, x 1900 with w 20 just fits,
    // and w 21 counts as bad. An empty rectangle means nothing changed and passes.
    if (!changed.empty() &&
        (changed.x < 0 || changed.y < 0 || changed.x + changed.w > frame.width() ||
         changed.y + changed.h > frame.height()))
      ++bad_rects;
    if (!frame.empty()) last_corner = frame.pixel(frame.width() - 1, frame.height() - 1);
  }
  long long frames = 0;
  long long bad_rects = 0;
  std::uint32_t last_corner = 0;
};

int run_soak(const SoakOptions& options) {
  bool embedded = false;
  const SpriteSheets sheets = sheets_for_soak(embedded);
  std::unique_ptr<RandomSource> random;
  if (options.clock_seeded) {
    random = std::make_unique<ClockRandom>();
  } else {
    random = std::make_unique<SeededRandom>(options.seed);
  }
  // The record, screen and sink are declared before show, so they are destroyed after it.
  SceneRecord m;
  m.scr_w = narrow16(options.width);
  m.scr_h = narrow16(options.height);
  PatternScreen screen;
  CheckingSink sink;
  Show show(m, sheets, *random, screen, sink);
  show.background_mode = options.mode;
  show.pipeline = options.pipeline;
  show.size_buffers();

  std::printf("soak: %lld ticks, mode %d, %dx%d, %s pipeline, seed %s, %s sheets\n", options.ticks,
              options.mode, options.width, options.height,
              options.pipeline == Pipeline::full ? "full" : "damage",
              options.clock_seeded ? "clock" : std::to_string(options.seed).c_str(),
              embedded ? "embedded" : "blob");
  // Flushed so that the run's settings, seed included, are visible even if the process dies later.
  std::fflush(stdout);

  const auto started = std::chrono::steady_clock::now();
  // A tenth of the run, at most 10,000 ticks: 50,000 ticks give 5,000, the default gives 10,000.
  // Memory taken up during this time is not counted as growth.
  const long long warm_up = std::min<long long>(10'000, options.ticks / 10);
  long baseline_rss = 0;
  long peak_rss = 0;
  std::array<long long, 7> scene_entries{};
  Scene previous_scene = Scene::none;

  auto elapsed_s = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };

  for (long long tick = 0; tick < options.ticks; ++tick) {
    try {
      // Starting the show counts as the first tick and has to present a frame too, or the frame
      // count checked at the end would be one short.
      if (tick == 0) {
        start_show(show);
      } else {
        next_frame(show);
      }
    } catch (const std::exception& error) {
      std::printf("FAIL at tick %lld: %s\n", tick, error.what());
      return 1;
    }
    const std::string violation = scene_violation(m);
    if (!violation.empty()) {
      std::printf("FAIL at tick %lld (scene %d): %s\n", tick, static_cast<int>(m.scene),
                  violation.c_str());
      return 1;
    }
    // Counts changes of scene, not ticks spent in one.
    if (m.scene != previous_scene) {
      ++scene_entries[static_cast<std::size_t>(m.scene)];
      previous_scene = m.scene;
    }
    // Peak starts equal to the baseline, so growth cannot come out negative.
    if (tick + 1 == warm_up) baseline_rss = peak_rss = resident_bytes();
    if (tick >= warm_up && tick % 1000 == 0) peak_rss = std::max(peak_rss, resident_bytes());
    if (options.progress > 0 && (tick + 1) % options.progress == 0) {
      std::printf("  tick %lld: %.0f s, rss %.1f MiB\n", tick + 1, elapsed_s(),
                  static_cast<double>(resident_bytes()) / (1 << 20));
      std::fflush(stdout);
    }
  }
  // Catches growth since the last sample, which may be up to 999 ticks old.
  peak_rss = std::max(peak_rss, resident_bytes());

  const double seconds = elapsed_s();
  const long growth = peak_rss - baseline_rss;
  std::printf(
      "soak: %lld ticks in %.1f s (%.3f ms/tick); rss after warm-up %.2f MiB, peak %.2f MiB, "
      "growth %ld KiB\n",
      options.ticks, seconds, 1000.0 * seconds / static_cast<double>(options.ticks),
      static_cast<double>(baseline_rss) / (1 << 20), static_cast<double>(peak_rss) / (1 << 20),
      growth / 1024);
  std::printf(
      "soak: scenes entered: paddle %lld, ride %lld, turn %lld, wipe-out right %lld, wipe-out "
      "left %lld, walk-in %lld; random draws %llu\n",
      scene_entries[1], scene_entries[2], scene_entries[3], scene_entries[4], scene_entries[5],
      scene_entries[6], static_cast<unsigned long long>(random->draws()));
  // Each tick must present exactly one frame, so both a skipped and a doubled one show up here,
  // unless they cancel out.
  if (sink.frames != options.ticks || sink.bad_rects != 0) {
    std::printf("FAIL: %lld frames presented for %lld ticks, %lld changed rectangles outside\n",
                sink.frames, options.ticks, sink.bad_rects);
    return 1;
  }
  // The limit is 1 MiB: growth of 1,023 KiB passes and 1,024 KiB fails.
  if (growth >= (1 << 20)) {
    std::printf("FAIL: resident memory grew by %ld KiB after warm-up\n", growth / 1024);
    return 1;
  }
  std::printf("soak: OK\n");
  return 0;
}

}  // namespace
}  // namespace nagiroo::reliability

int main(int argc, char** argv) {
  nagiroo::reliability::SoakOptions options;
  if (!nagiroo::reliability::parse_options(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: nagiroo_soak [--ticks N] [--mode 0|1|2] [--size WxH] [--seed N|clock] "
                 "[--progress N] [--pipeline damage|full]\n");
    return 2;
  }
  return nagiroo::reliability::run_soak(options);
}
