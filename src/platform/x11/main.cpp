// nagiroo: the screen saver on X11. The switches are those of a Windows screen saver:
//   nagiroo /s        full screen (also "-root"/"--root", as XScreenSaver starts its hacks)
//   nagiroo /p ID     the still preview inside the X window ID (decimal)
//   nagiroo /c        the settings dialog (also with no switch)
//   nagiroo /a        nothing: X11 has no screen-saver password of its own
// Under XScreenSaver ($XSCREENSAVER_WINDOW names a window) /s draws into that window.
// $NAGIROO_SEED (a decimal number) fixes the random numbers, for tests.
// $NAGIROO_PIPELINE=full rebuilds and presents the whole frame every tick, for benchmarks.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assets/embedded_assets.h"
#include "engine/random_source.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_host.h"
#include "program/program.h"
#include "settings_dialog/settings_dialog.h"
#include "startup/start_up.h"

namespace {

std::unique_ptr<nagiroo::RandomSource> make_random() {
  const char* seed = std::getenv("NAGIROO_SEED");
  if (seed != nullptr && seed[0] != '\0') {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(seed, &end, 10);
    if (*end == '\0') return std::make_unique<nagiroo::SeededRandom>(value);
    std::fprintf(stderr, "nagiroo: NAGIROO_SEED must be a decimal number, not '%s'\n", seed);
    std::exit(2);
  }
  return std::make_unique<nagiroo::ClockRandom>();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  std::unique_ptr<nagiroo::RandomSource> random = make_random();

  nagiroo::x11::Connection connection;
  if (!connection) {
    std::fprintf(stderr, "nagiroo: cannot open the X display '%s'\n",
                 std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "");
    return 1;
  }
  try {
    const nagiroo::SpriteSheets sheets = nagiroo::load_embedded_sprite_sheets();
    nagiroo::x11::X11Host host(connection, arguments);
    nagiroo::Program program(host, sheets, *random);
    if (const char* pipeline = std::getenv("NAGIROO_PIPELINE");
        pipeline != nullptr && std::string_view(pipeline) == "full") {
      program.show.pipeline = nagiroo::Pipeline::full;
    }
    nagiroo::SettingsDialog dialog(program, host);
    host.attach(program);
    int code = 1;
    try {
      nagiroo::start_up(program, dialog);
      code = host.run();
    } catch (const std::exception& error) {
      nagiroo::shutdown(program);
      std::fprintf(stderr, "nagiroo: %s\n", error.what());
      return 1;
    }
    nagiroo::shutdown(program);
    return code;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "nagiroo: %s\n", error.what());
    return 1;
  }
}
