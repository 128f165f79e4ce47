// A front end's whole run of the program, the same on every platform: the Program and its
// settings dialog are made, start_up runs, the front end serves its events until the program
// ends, and shutdown follows on every way out: the end of the events (after the program's own
// end, a closed window or a termination signal, which ends a POSIX front end's loop) and an
// exception, which then goes on to the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/frame_pipeline.h"
#include "engine/sprite_sheets.h"
#include "program/program.h"
#include "settings_dialog/settings_dialog.h"
#include "startup/start_request.h"

namespace nagiroo {

// A seed as $NAGIROO_SEED, the page's ?seed= and nagiroo-render --seed all take it: decimal
// digits and nothing else, 0 to 2^64-1. nullopt for anything else (a sign, a blank, a larger
// number).
std::optional<std::uint64_t> parse_seed(std::string_view text);

// $NAGIROO_SEED, as each platform reads its environment: a seed N fixes the random numbers, for
// tests; monitor i (0 the primary) then takes those of seed N + i, as nagiroo-render --seed N + i
// draws them.
struct SeedSetting {
  std::optional<std::uint64_t> seed;  // none: from the clock
  bool bad = false;                   // set, but to no seed
};
// The setting from the variable's text; nullptr when it is not set. Unset or empty is no seed.
SeedSetting read_seed_setting(const char* text);

// The random numbers of the bear on monitor i: seed + i when there is a seed, else reseeded
// from the clock.
RandomForMonitor random_for_monitor(std::optional<std::uint64_t> seed);

// How a front end's events reach the program.
class FrontEndEvents {
 public:
  virtual ~FrontEndEvents() = default;
  // The Program exists; the events go to it from now on. Comes before start_up.
  virtual void attach(Program& program) = 0;
  // Runs `start_up` (a call of it) as the front end runs every handler of the program.
  virtual void deliver_start_up(const std::function<void()>& start_up) { start_up(); }
  // After start_up: serves the events until the program ends. Returns the exit code.
  virtual int serve_events() = 0;
};

// Events that are one call over the started program, for a front end with no event source of
// its own (a virtual clock): `serve` runs the whole run, and the exit code is 0.
class ServedByOneCall final : public FrontEndEvents {
 public:
  explicit ServedByOneCall(std::function<void(Program&)> serve) : serve_(std::move(serve)) {}
  void attach(Program& program) override { program_ = &program; }
  int serve_events() override {
    serve_(*program_);
    return 0;
  }

 private:
  std::function<void(Program&)> serve_;
  Program* program_ = nullptr;
};

struct RunParts {
  StartRequest request;  // what this start does, as its entry point decided it
  Host host;             // the parts of the system, its settings dialog among them
  FrontEndEvents& events;
  const SpriteSheets& sheets;
  RandomForMonitor random_for_monitor;  // the primary's (0) too
  Pipeline pipeline = Pipeline::damage;
};

// The run from start to end. Returns the exit code of serve_events.
int run_program(const RunParts& parts);

// The same run for a front end whose events come from a loop it does not own (a browser's):
// made and started here, its events served by the caller between calls, shut down when it is
// destroyed. serve_events is not called. An exception from start_up shuts it down and goes on
// to the caller.
class StartedProgram {
 public:
  explicit StartedProgram(const RunParts& parts);
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  Program& program() { return program_; }

 private:
  std::unique_ptr<RandomSource> random_;
  Program program_;
  SettingsDialog dialog_;
};

}  // namespace nagiroo
