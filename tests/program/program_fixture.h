// A program run over the recording fake host.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/random_source.h"
#include "program/fake_host.h"
#include "program/program.h"
#include "settings_dialog/settings_dialog.h"
#include "startup/start_up.h"
#include "startup/windows_switches.h"

namespace nagiroo::testing {

// Another run of the program over a host of its own, started at once.
struct StartedRun {
  StartedRun(FakeHost& host, const SpriteSheets& sheets, RandomSource& random)
      : program{host.parts(), sheets, random}, dialog{program} {
    // The start finishes inside the constructor, so the host must be fully set up before this
    // object is made.
    start_up(program, dialog, read_windows_switches(host.arguments));
  }
  // The dialog is built from the program, so this order of members must stay.
  Program program;
  SettingsDialog dialog;
};

class ProgramTest : public ::testing::Test {
 protected:
  void store_settings(const std::string& mouse_mode, const std::string& speed,
                      const std::string& background_mode) {
    // Written straight to memory, past the recording store, so preparing a test adds no log
    // entries.
    host.store.memory.values[std::string(kMouseModeSetting.key)] = mouse_mode;
    host.store.memory.values[std::string(kSpeedSetting.key)] = speed;
    host.store.memory.values[std::string(kBackgroundModeSetting.key)] = background_mode;
  }
  void start(const std::string& arguments) {
    host.arguments = arguments;
    start_up(program, dialog, read_windows_switches(arguments));
  }

  FakeHost host;
  SpriteSheets sheets = make_test_sheets();
  // A fixed seed keeps runs repeatable.
  SeededRandom random{7};
  // Uses the three members above it, so they must stay declared first.
  Program program{host.parts(), sheets, random};
  SettingsDialog dialog{program};
};

}  // namespace nagiroo::testing
