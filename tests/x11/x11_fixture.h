// The fixture of the X11 tests: a private X server, a config home, nagiroo and nagiroo-render.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/surface.h"
#include "x11_test_support.h"

namespace nagiroo::x11test {

inline constexpr const char* kSeed = "7";

class X11Test : public ::testing::Test {
 protected:
  explicit X11Test(int width = 640, int height = 480) : server_(width, height) {}

  Display* display() const { return server_.display(); }
  const std::string& display_name() const { return server_.name(); }
  std::filesystem::path config_home() const { return scratch_.path() / "config"; }
  const std::filesystem::path& scratch() const { return scratch_.path(); }

  // nagiroo with the arguments, on this server, with our config home and a fixed seed.
  std::unique_ptr<Process> start_nagiroo(const std::vector<std::string>& arguments,
                                         Process::Environment extra = {});
  // The environment start_nagiroo gives it, with `extra` laid over it.
  Process::Environment nagiroo_environment(const Process::Environment& extra) const;
  // Runs nagiroo-render with the arguments; fails the test when it fails.
  void render(const std::vector<std::string>& arguments);
  // Frame `tick` of the animation as nagiroo-render draws it.
  Surface rendered_frame(int width, int height, int mode, bool with_desktop);
  // Writes the desktop picture as a PNG for nagiroo-render and shows it on the root window.
  std::filesystem::path show_desktop(int width, int height);

  // Waits until the screen's rectangle equals `expected`; on failure keeps both pictures
  // beside the test's output and says how many pixels differ.
  ::testing::AssertionResult screen_shows(const Surface& expected, int x, int y,
                                          std::chrono::milliseconds timeout = 10000ms);

  // Whether another client can take the pointer and the keyboard now (and gives them back).
  bool input_is_free();
  // Waits until nagiroo's saver window is on the screen.
  std::optional<Window> wait_for_saver_window();

  void save_picture(const Surface& picture, const std::string& name);

 private:
  Xvfb server_;
  ScratchFolder scratch_;
};

}  // namespace nagiroo::x11test
