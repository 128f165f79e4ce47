/*
 * Ties the program's life to one StartedProgram object: its constructor attaches the front end's
 * events and runs start_up, and its destructor shuts the program down. run_program serves the
 * events in between.
 */
#include "startup/run_program.h"

#include <cstdlib>
#include <memory>

#include "startup/start_up.h"

namespace nagiroo {

SeedSetting read_seed_setting(const char* text) {
  if (text == nullptr || text[0] == '\0') return {};
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  // Both tests are needed: end == text means no number was read, and a character left over, as in
  // "12x", makes the setting bad.
  if (end != text && *end == '\0') return {value, false};
  return {std::nullopt, true};
}

RandomForMonitor random_for_monitor(std::optional<std::uint64_t> seed) {
  return [seed](int monitor) -> std::unique_ptr<RandomSource> {
    if (seed) return std::make_unique<SeededRandom>(*seed + static_cast<unsigned>(monitor));
    return std::make_unique<ClockRandom>();
  };
}

StartedProgram::StartedProgram(const RunParts& parts)
    : random_(parts.random_for_monitor(0)),
      program_(parts.host, parts.sheets, *random_),
      dialog_(program_, parts.dialog_host) {
  program_.random_for_monitor = parts.random_for_monitor;
  program_.show.pipeline = parts.pipeline;
  parts.events.attach(program_);
  try {
    parts.events.deliver_start_up([&] { start_up(program_, dialog_); });
  } catch (...) {
    // A constructor that throws never gets its destructor run, so shutdown has to be called here.
    shutdown(program_);
    throw;
  }
}

StartedProgram::~StartedProgram() {
  shutdown(program_);
}

int run_program(const RunParts& parts) {
  StartedProgram run(parts);
  return parts.events.serve_events();
}

}  // namespace nagiroo
