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

// Xvfb's arguments for further X screens :N.1 on, each given as "WxH".
inline std::vector<std::string> screen_arguments(const std::vector<std::string>& screens) {
  std::vector<std::string> arguments;
  for (std::size_t i = 0; i < screens.size(); ++i) {
    arguments.insert(arguments.end(), {"-screen", std::to_string(i + 1), screens[i] + "x24"});
  }
  return arguments;
}

class X11Test : public ::testing::Test {
 protected:
  explicit X11Test(int width = 640, int height = 480,
                   const std::vector<std::string>& more_screens = {})
      : xvfb_(std::make_unique<Xvfb>(width, height, screen_arguments(more_screens))),
        server_(*xvfb_) {}
  struct OnTwoMonitors {};
  // On the monitors of kTwoMonitors.
  explicit X11Test(OnTwoMonitors)
      : two_monitors_(std::make_unique<TwoMonitorDisplay>()), server_(two_monitors_->server()) {}

  Display* display() const { return server_.display(); }
  const std::string& display_name() const { return server_.name(); }
  std::filesystem::path config_home() const { return scratch_.path() / "config"; }
  const std::filesystem::path& scratch() const { return scratch_.path(); }

  // nagiroo with the arguments, on this server, with our config home and a fixed seed.
  std::unique_ptr<Process> start_nagiroo(const std::vector<std::string>& arguments,
                                         Process::Environment extra = {});
  // The environment start_nagiroo gives it, in English (the C locale), with `extra` laid over
  // it.
  Process::Environment nagiroo_environment(const Process::Environment& extra) const;
  // Runs nagiroo-render with the arguments; fails the test when it fails.
  void render(const std::vector<std::string>& arguments);
  // Frame `tick` of the animation as nagiroo-render draws it.
  Surface rendered_frame(int width, int height, int mode, bool with_desktop);
  // Writes the desktop picture as a PNG for nagiroo-render and shows it on the root window.
  std::filesystem::path show_desktop(int width, int height);

  // Frame 0 as nagiroo-render draws it with these options (--size, --mode, --seed, ...).
  Surface first_rendered_frame(const std::vector<std::string>& options);
  // Writes `picture` as a PNG in the scratch folder.
  std::filesystem::path save_png(const Surface& picture, const std::string& name);
  // Merges resource lines into the server's resource database, as xrdb -merge does.
  void merge_resources(const std::string& lines);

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
  std::unique_ptr<Xvfb> xvfb_;
  std::unique_ptr<TwoMonitorDisplay> two_monitors_;
  XServer& server_;
  ScratchFolder scratch_;
};

}  // namespace nagiroo::x11test
