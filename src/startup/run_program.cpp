/*
 * Carries a run from its parts to its exit code. A StartedProgram attaches the events, runs
 * start_up and shuts the program down when destroyed. run_program serves the events in between,
 * and the seed functions choose between fixed and clock-driven random numbers.
 */
#include "startup/run_program.h"

#include <charconv>
#include <memory>

#include "startup/start_up.h"

namespace nagiroo {

std::optional<std::uint64_t> parse_seed(std::string_view text) {
  // Digits only: no blank, no sign (strtoull reads -1 as 2^64-1), nothing past 64 bits.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // With digits only, the failure left is overflow: 18446744073709551616 is 2^64 and gives
  // nullopt.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

SeedSetting read_seed_setting(const char* text) {
  if (text == nullptr || text[0] == '\0') return {};
  if (const auto seed = parse_seed(text)) return {seed, false};
  return {std::nullopt, true};
}

RandomForMonitor random_for_monitor(std::optional<std::uint64_t> seed) {
  return [seed](int monitor) -> std::unique_ptr<RandomSource> {
    // The sum wraps at 64 bits: seed 2^64-1 gives monitor 1 the seed 0.
    if (seed) return std::make_unique<SeededRandom>(*seed + static_cast<unsigned>(monitor));
    return std::make_unique<ClockRandom>();
  };
}

StartedProgram::StartedProgram(const RunParts& parts)
    : random_(parts.random_for_monitor(0)),
      program_(parts.host, parts.sheets, *random_),
      dialog_(program_) {
  program_.random_for_monitor = parts.random_for_monitor;
  program_.show.pipeline = parts.pipeline;
  parts.events.attach(program_);
  try {
    parts.events.deliver_start_up([&] { start_up(program_, dialog_, parts.request); });
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the shutdown has to
    // happen here.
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
