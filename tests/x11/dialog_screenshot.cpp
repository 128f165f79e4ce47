// The settings dialog's client area as the X11 tests see it, for the README and the tests'
// reference pictures:
//   nagiroo_dialog_screenshot NAGIROO LOCALE OUT.png
// opens `NAGIROO /c` under LOCALE ("C", "ja_JP.UTF-8"...) on a private Xvfb of 640 x 480, with
// kDialogShotSettings stored, and writes its client area once painted.
#include <cstdio>
#include <string>

#include "platform/headless/png_writer.h"
#include "x11_test_support.h"

namespace x = nagiroo::x11test;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: nagiroo_dialog_screenshot NAGIROO LOCALE OUT.png\n");
    return 2;
  }
  x::Xvfb server(640, 480);
  x::ScratchFolder scratch;
  x::write_settings(scratch.path() / "config", x::kDialogShotSettings);
  x::Process::Environment environment{{"DISPLAY", server.name()},
                                      {"XDG_CONFIG_HOME", (scratch.path() / "config").string()},
                                      {"HOME", scratch.path().string()},
                                      {"XSCREENSAVER_WINDOW", std::nullopt}};
  for (const auto& [name, value] : x::in_language(argv[2])) environment[name] = value;
  x::Process dialog({argv[1], "/c"}, environment);
  const auto shown = x::wait_for_painted_dialog(server.display());
  if (!shown) {
    std::fprintf(stderr, "nagiroo_dialog_screenshot: the dialog did not show\n");
    return 1;
  }
  XWindowAttributes attributes{};
  XGetWindowAttributes(server.display(), shown->window, &attributes);
  const nagiroo::Surface shot =
      x::screenshot(server.display(), shown->origin.first, shown->origin.second, attributes.width,
                    attributes.height);
  std::FILE* file = std::fopen(argv[3], "wb");
  if (file == nullptr) {
    std::perror(argv[3]);
    return 1;
  }
  nagiroo::write_png(file, shot, argv[3]);
  std::fclose(file);
  return 0;
}
