#include "startup/run_program.h"

#include <cstdlib>
#include <memory>

#include "startup/start_up.h"

namespace nagiroo {

SeedSetting read_seed_setting(const char* text) {
  if (text == nullptr || text[0] == '\0') return {};
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (end != text && *end == '\0') return {value, false};
  return {std::nullopt, true};
}

RandomForMonitor random_for_monitor(std::optional<std::uint64_t> seed) {
  return [seed](int monitor) -> std::unique_ptr<RandomSource> {
    if (seed) return std::make_unique<SeededRandom>(*seed + static_cast<unsigned>(monitor));
    return std::make_unique<ClockRandom>();
  };
}

int run_program(const RunParts& parts) {
  const std::unique_ptr<RandomSource> random = parts.random_for_monitor(0);
  Program program(parts.host, parts.sheets, *random);
  program.random_for_monitor = parts.random_for_monitor;
  program.show.pipeline = parts.pipeline;
  SettingsDialog dialog(program, parts.dialog_host);
  parts.events.attach(program);
  int code = 0;
  try {
    parts.events.deliver_start_up([&] { start_up(program, dialog); });
    code = parts.events.serve_events();
  } catch (...) {
    shutdown(program);
    throw;
  }
  shutdown(program);
  return code;
}

}  // namespace nagiroo
