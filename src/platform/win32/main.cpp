// nagiroo.scr: the entry point Windows starts with the screen-saver command line.
#include "platform/win32/windows_api.h"

#include <cstdio>
#include <cwchar>
#include <exception>
#include <memory>
#include <optional>

#include "engine/random_source.h"
#include "platform/win32/resource_pictures.h"
#include "platform/win32/win32_host.h"
#include "program/program.h"
#include "settings_dialog/settings_dialog.h"

namespace {

// $NAGIROO_SEED (a decimal number N), for tests: monitor i (0 the primary) then takes the
// random numbers of seed N + i, as nagiroo-render --seed N + i draws them.
std::optional<unsigned long long> fixed_seed() {
  wchar_t text[32] = {};
  const DWORD length = GetEnvironmentVariableW(L"NAGIROO_SEED", text, 32);
  if (length == 0 || length >= 32) return std::nullopt;
  wchar_t* end = nullptr;
  const unsigned long long value = std::wcstoull(text, &end, 10);
  if (end == text || *end != L'\0') return std::nullopt;
  return value;
}

std::unique_ptr<nagiroo::RandomSource> make_random(std::optional<unsigned long long> seed,
                                                   int monitor) {
  if (seed) return std::make_unique<nagiroo::SeededRandom>(*seed + static_cast<unsigned>(monitor));
  return std::make_unique<nagiroo::ClockRandom>();
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*command_line*/,
                   int /*show*/) {
  try {
    const nagiroo::SpriteSheets sheets = nagiroo::win32::load_resource_sprite_sheets(instance);
    const std::optional<unsigned long long> seed = fixed_seed();
    const std::unique_ptr<nagiroo::RandomSource> random = make_random(seed, 0);
    nagiroo::win32::Win32Host host(instance);
    nagiroo::Program program{host, sheets, *random};
    program.random_for_monitor = [seed](int monitor) { return make_random(seed, monitor); };
    nagiroo::SettingsDialog dialog{program, host};
    return host.run(program, dialog);
  } catch (const std::exception& error) {
    ClipCursor(nullptr);
    std::fprintf(stderr, "nagiroo: %s\n", error.what());
    return 1;
  }
}
