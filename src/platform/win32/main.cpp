// nagiroo.scr: the entry point Windows starts with the screen-saver command line.
#include "platform/win32/windows_api.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "platform/win32/command_line.h"
#include "platform/win32/resource_pictures.h"
#include "platform/win32/system_library.h"
#include "platform/win32/user_language.h"
#include "platform/win32/win32_host.h"
#include "startup/run_program.h"

namespace {

// $NAGIROO_SEED (see startup/run_program.h). One longer than 31 characters, or that is no
// seed, is ignored: the random numbers then come from the clock.
std::optional<std::uint64_t> fixed_seed() {
  wchar_t text[32] = {};
  const DWORD length = GetEnvironmentVariableW(L"NAGIROO_SEED", text, 32);
  if (length == 0 || length >= 32) return std::nullopt;
  // A character beyond ASCII is no digit.
  std::string narrow;
  for (DWORD i = 0; i < length; ++i) {
    narrow += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
  }
  return nagiroo::read_seed_setting(narrow.c_str()).seed;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*command_line*/,
                   int /*show*/) {
  // Before any DLL is loaded by name, by this program or the system's code in it.
  nagiroo::win32::search_dlls_in_the_system_folder_only();
  try {
    nagiroo::win32::use_user_language(instance);
    const nagiroo::SpriteSheets sheets = nagiroo::win32::load_resource_sprite_sheets(instance);
    const std::optional<std::uint64_t> seed = fixed_seed();
    const nagiroo::StartRequest request = nagiroo::win32::read_start_request();
    nagiroo::win32::Win32Host host(instance, request);
    return nagiroo::run_program(
        {request, host.parts(), host.events(), sheets, nagiroo::random_for_monitor(seed)});
  } catch (const std::exception& error) {
    ClipCursor(nullptr);
    std::fprintf(stderr, "nagiroo: %s\n", error.what());
    return 1;
  }
}
