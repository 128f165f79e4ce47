/*
 * Runs nagiroo and nagiroo-render as child processes and compares what the X server shows with
 * what the renderer draws. Expected pictures travel through PNG files in the scratch folder: the
 * renderer writes them and the tests read them back as surfaces. Checks of the live screen poll
 * until a condition holds or time runs out, because the saver draws in its own process. A picture
 * over the desktop needs show_desktop first, since that writes the file the renderer is given.
 */
#include "x11_fixture.h"

#include <cstdio>
#include <fstream>

#include "picture_files/picture_decoder.h"
#include "platform/headless/png_writer.h"

namespace nagiroo::x11test {

std::unique_ptr<Process> X11Test::start_nagiroo(const std::vector<std::string>& arguments,
                                                Process::Environment extra) {
  std::vector<std::string> argv{NAGIROO_X11_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return std::make_unique<Process>(argv, nagiroo_environment(extra));
}

Process::Environment X11Test::nagiroo_environment(const Process::Environment& extra) const {
  Process::Environment environment{{"DISPLAY", display_name()},
                                   {"XDG_CONFIG_HOME", config_home().string()},
                                   {"HOME", scratch().string()},
                                   {"NAGIROO_SEED", kSeed},
                                   {"XSCREENSAVER_WINDOW", std::nullopt}};
  // English, whatever the test's own language: the tests that look at words name theirs.
  for (const auto& [name, value] : in_language("C")) environment[name] = value;
  // Laid on last and by assignment, so a test's entry wins over the defaults and the language. A
  // hosted test's XSCREENSAVER_WINDOW thus replaces the nullopt above.
  for (const auto& [name, value] : extra) environment[name] = value;
  return environment;
}

void X11Test::render(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{NAGIROO_RENDER_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  Process renderer(argv, {{"DISPLAY", std::nullopt}});
  // A fatal assertion needs a function returning void, and it leaves only this function: the
  // caller runs on after a failure.
  ASSERT_EQ(renderer.wait_for_exit(60s), 0) << "nagiroo-render failed";
}

std::filesystem::path X11Test::show_desktop(int width, int height) {
  const Surface desktop = test_desktop(width, height);
  const auto path = scratch() / "desktop.png";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  write_png(file, desktop, path.string());
  std::fclose(file);
  show_on_root(display(), desktop);
  return path;
}

Surface X11Test::rendered_frame(int width, int height, int mode, bool with_desktop) {
  // Named by mode alone, so two calls with the same mode in one test share a folder, even at
  // different sizes.
  const auto folder = scratch() / ("frames-" + std::to_string(mode));
  std::vector<std::string> arguments{
      "--size",    std::to_string(width) + "x" + std::to_string(height),
      "--mode",    std::to_string(mode),
      "--seed",    kSeed,
      "--ticks",   "0",
      "--png-dir", folder.string()};
  if (with_desktop) {
    arguments.push_back("--desktop");
    arguments.push_back((scratch() / "desktop.png").string());
  }
  render(arguments);
  return read_picture_file((folder / "frame_000000.png").string());
}

Surface X11Test::first_rendered_frame(const std::vector<std::string>& options) {
  // Counts over the whole test process, so repeated calls within a test get folders of their own:
  // first-frame-1, then first-frame-2.
  static int runs = 0;
  const auto folder = scratch() / ("first-frame-" + std::to_string(++runs));
  std::vector<std::string> arguments = options;
  for (const char* option : {"--ticks", "0", "--png-dir"}) arguments.emplace_back(option);
  arguments.push_back(folder.string());
  render(arguments);
  return read_picture_file((folder / "frame_000000.png").string());
}

std::filesystem::path X11Test::save_png(const Surface& picture, const std::string& name) {
  const auto path = scratch() / name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  write_png(file, picture, path.string());
  std::fclose(file);
  return path;
}

void X11Test::merge_resources(const std::string& lines) {
  const auto file = scratch() / "resources";
  // The temporary stream closes at the end of this statement, so the lines are on disk before xrdb
  // reads them.
  std::ofstream(file) << lines;
  Process xrdb({"xrdb", "-nocpp", "-merge", file.string()}, {{"DISPLAY", display_name()}});
  ASSERT_EQ(xrdb.wait_for_exit(10s), 0) << "xrdb failed";
}

::testing::AssertionResult X11Test::screen_shows(const Surface& expected, int x, int y,
                                                 std::chrono::milliseconds timeout) {
  // Kept outside the lambda so that a failure reports and saves the last screenshot compared.
  Surface shot;
  const bool same = wait_until(
      [&] {
        shot = screenshot(display(), x, y, expected.width(), expected.height());
        return count_differences(shot, expected) == 0;
      },
      timeout);
  if (same) return ::testing::AssertionSuccess();
  save_picture(shot, "screen");
  save_picture(expected, "expected");
  return ::testing::AssertionFailure()
         << count_differences(shot, expected) << " pixels differ at (" << x << ", " << y
         << "); pictures kept as "
         << ::testing::UnitTest::GetInstance()->current_test_info()->name()
         << "-{screen,expected}.png";
}

bool X11Test::input_is_free() {
  // A grab succeeds only while no other client holds the pointer, so trying one is the test. It is
  // given back at once, or this check would itself block the saver.
  const bool pointer =
      XGrabPointer(display(), server_.root(), False, ButtonPressMask, GrabModeAsync, GrabModeAsync,
                   None, None, CurrentTime) == GrabSuccess;
  if (pointer) XUngrabPointer(display(), CurrentTime);
  const bool keyboard = XGrabKeyboard(display(), server_.root(), False, GrabModeAsync,
                                      GrabModeAsync, CurrentTime) == GrabSuccess;
  if (keyboard) XUngrabKeyboard(display(), CurrentTime);
  // Has the server process both releases before the caller goes on.
  XSync(display(), False);
  return pointer && keyboard;
}

std::optional<Window> X11Test::wait_for_saver_window() {
  std::optional<Window> window;
  // Shown at (0, 0): while it is set up it is shown off the screen for a moment.
  const bool shown = wait_until([&] {
    window = find_window(display(), "SAVER Screen");
    return window && viewable(display(), *window) &&
           window_origin(display(), *window) == std::pair{0, 0};
  });
  // After a timeout the variable may still hold a window that was found but hidden or off its
  // place, so it is not returned as it stands.
  return shown ? window : std::nullopt;
}

void X11Test::save_picture(const Surface& picture, const std::string& name) {
  const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::string file_name = test + "-" + name + ".png";
  // Parameterized tests have a slash in their names, which would be taken for a folder: "Shows/2"
  // with "screen" becomes "Shows_2-screen.png".
  for (char& c : file_name) {
    if (c == '/') c = '_';
  }
  std::FILE* file = std::fopen(file_name.c_str(), "wb");
  // Without a file the picture is dropped quietly, and the caller still reports its own failure.
  if (file == nullptr) return;
  write_png(file, picture, file_name);
  std::fclose(file);
}

}  // namespace nagiroo::x11test
