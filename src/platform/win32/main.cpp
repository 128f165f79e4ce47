// nagiroo.scr: the entry point Windows starts with the screen-saver command line.
#include "platform/win32/windows_api.h"

#include <cstdio>
#include <exception>

#include "engine/random_source.h"
#include "platform/win32/resource_pictures.h"
#include "platform/win32/win32_host.h"
#include "program/program.h"
#include "settings_dialog/settings_dialog.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*command_line*/,
                   int /*show*/) {
  try {
    const nagiroo::SpriteSheets sheets = nagiroo::win32::load_resource_sprite_sheets(instance);
    nagiroo::ClockRandom random;
    nagiroo::win32::Win32Host host(instance);
    nagiroo::Program program{host, sheets, random};
    nagiroo::SettingsDialog dialog{program, host};
    return host.run(program, dialog);
  } catch (const std::exception& error) {
    ClipCursor(nullptr);
    std::fprintf(stderr, "nagiroo: %s\n", error.what());
    return 1;
  }
}
