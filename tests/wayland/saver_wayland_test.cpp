// The full-screen saver on a real Wayland compositor: a headless sway of its own per test, or
// a weston.
#include <gtest/gtest.h>
// gtest first: Xlib defines None and Bool as macros.
#include <png.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "picture_files/picture_decoder.h"
#include "platform/headless/png_writer.h"
#include "wayland/compositor_session.h"

namespace nagiroo::waylandtest {
namespace {

constexpr int kSeed = 7;
// A speed so slow that no tick comes during a test: the screen keeps the first frame.
constexpr const char* kFrozen = "30000";
// sway draws the pointer into the output's pixels, so grim sees it wherever it shows; over
// the saver it is hidden.
constexpr long kPointerArea = 32 * 32;

std::string read_text(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class WaylandSaver : public ::testing::Test {
 protected:
  explicit WaylandSaver(FirstOutput first = FirstOutput::headless) : sway_("", first) {
    // The build folder need not be open to the test user: the saver runs from a copy.
    binary_ = sway_.scratch() / "nagiroo";
    std::filesystem::copy_file(NAGIROO_BINARY, binary_);
    sway_.hand_over(binary_);
  }

  void write_settings(int mouse_mode, const char* speed, int mode) {
    const auto folder = sway_.scratch() / "config";
    std::filesystem::create_directories(folder / "Mopeton");
    std::ofstream(folder / "Mopeton" / "settings.ini")
        << "[Option]\nmouse mode=" << mouse_mode << "\ntiko speed=" << speed
        << "\nkage mode=" << mode << "\n";
    sway_.hand_over(folder);
  }

  // nagiroo with the arguments, as the test user on this compositor, with a fixed seed.
  std::unique_ptr<Process> start_nagiroo(const std::vector<std::string>& arguments,
                                         Process::Environment extra = {}) {
    std::vector<std::string> argv{binary_.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    extra.try_emplace("XDG_CONFIG_HOME", (sway_.scratch() / "config").string());
    extra.try_emplace("NAGIROO_SEED", std::to_string(kSeed));
    return sway_.start(argv, extra);
  }

  // The same, with its standard error in a file.
  // `launcher` comes in front, e.g. {"env", "PATH=..."}.
  std::unique_ptr<Process> start_nagiroo_logged(const std::vector<std::string>& arguments,
                                                const std::filesystem::path& log,
                                                Process::Environment extra = {},
                                                const std::string& launcher = "") {
    std::string command = "exec " + launcher + " \"$0\"";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      command += " \"$" + std::to_string(i + 1) + "\"";
    }
    command += " 2>" + log.string();
    std::vector<std::string> argv{"sh", "-c", command, binary_.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    extra.try_emplace("XDG_CONFIG_HOME", (sway_.scratch() / "config").string());
    extra.try_emplace("NAGIROO_SEED", std::to_string(kSeed));
    return sway_.start(argv, extra);
  }

  // A folder of the test user's holding a program named grim, for the saver's PATH; returns
  // the launcher that puts it first there.
  std::string grim_first_on_path(const std::filesystem::path& folder) {
    sway_.hand_over(folder);
    return "env PATH=" + folder.string() + ":/usr/bin:/bin";
  }

  // Frame 0 as nagiroo-render draws it.
  Surface rendered_frame(int width, int height, int seed, int mode = 0,
                         const std::optional<std::filesystem::path>& desktop = std::nullopt,
                         int scale = 1) {
    const auto folder = renders_.path() / ("frames-" + std::to_string(++renders_made_));
    std::vector<std::string> argv{NAGIROO_RENDER_BINARY,
                                  "--size",
                                  std::to_string(width) + "x" + std::to_string(height),
                                  "--mode",
                                  std::to_string(mode),
                                  "--seed",
                                  std::to_string(seed),
                                  "--ticks",
                                  "0",
                                  "--png-dir",
                                  folder.string()};
    if (desktop) argv.insert(argv.end(), {"--desktop", desktop->string()});
    if (scale != 1) argv.insert(argv.end(), {"--scale", std::to_string(scale)});
    Process renderer(argv, {});
    EXPECT_EQ(renderer.wait_for_exit(60s), 0) << "nagiroo-render failed";
    return read_picture_file((folder / "frame_000000.png").string());
  }

  // Waits until the saver's surface is on the output, fullscreen.
  bool wait_for_saver(const std::string& output = "HEADLESS-1") {
    const Surface desktop = desktop_of_[output];
    return wait_until([&] {
      const Surface shot = sway_.capture(output);
      return !shot.empty() && !(shot == desktop);
    });
  }

  // sway draws a desktop picture (swaybg) on the first output; `desktop_file` gets what grim
  // sees of it, for the renderer. At an output scale other than 1 sway scales the picture:
  // what grim sees once it has settled. False when it does not show.
  bool put_desktop_picture(std::filesystem::path& desktop_file, bool scaled = false) {
    const Surface plain = sway_.capture("HEADLESS-1");
    const auto background = sway_.scratch() / "background.png";
    std::FILE* picture = std::fopen(background.c_str(), "wb");
    write_png(picture, x11test::test_desktop(1280, 720), background.string());
    std::fclose(picture);
    sway_.hand_over(background);
    sway_.swaymsg({"output", "HEADLESS-1", "bg", background.string(), "center", "#000000"});
    Surface desktop;
    if (!wait_until([&] {
          const Surface before = desktop;
          desktop = sway_.capture("HEADLESS-1");
          if (scaled) {
            // swaybg commits the picture whole, at a size its version chooses (800x450 at
            // 1.25 under sway 1.10 and swaybg 1.2.1): it shows once what grim sees stays and
            // more than the pointer changed.
            return desktop == before &&
                   x11test::count_differences(desktop, plain) > 2 * kPointerArea;
          }
          return x11test::count_differences(desktop, x11test::test_desktop(1280, 720)) <=
                 kPointerArea;
        })) {
      return false;
    }
    desktop_file = renders_.path() / "desktop.png";
    std::FILE* file = std::fopen(desktop_file.c_str(), "wb");
    write_png(file, desktop, desktop_file.string());
    std::fclose(file);
    desktop_of_["HEADLESS-1"] = desktop;
    return true;
  }

  // What each output shows before the saver runs.
  void remember_desktops(const std::vector<std::string>& outputs) {
    for (const std::string& output : outputs) desktop_of_[output] = sway_.capture(output);
  }

  SwaySession sway_;
  x11test::ScratchFolder renders_;
  int renders_made_ = 0;
  std::filesystem::path binary_;
  std::map<std::string, Surface> desktop_of_;
};

// Each output runs its own bear: the output announced i-th shows the renderer's frame for its
// size and seed N + i.
TEST_F(WaylandSaver, EachOutputShowsTheRenderersFrameForItsSizeAndSeed) {
  const std::string second = sway_.add_output();
  write_settings(1, kFrozen, 0);
  remember_desktops({"HEADLESS-1", second});
  auto saver = start_nagiroo({"/s"});
  ASSERT_TRUE(wait_for_saver());
  EXPECT_TRUE(sway_.output_shows("HEADLESS-1", rendered_frame(1280, 720, kSeed)));
  EXPECT_TRUE(sway_.output_shows(second, rendered_frame(800, 600, kSeed + 1)));
  sway_.type_key("space");
  EXPECT_EQ(saver->wait_for_exit(), 0);
}

enum class Trigger { key, click, move, terminate, interrupt };

struct EndCase {
  const char* name;
  Trigger trigger;
  int mouse_mode;
  bool ends;
};

class SaverEnds : public WaylandSaver, public ::testing::WithParamInterface<EndCase> {};

TEST_P(SaverEnds, OnTheRightInput) {
  const EndCase& c = GetParam();
  write_settings(c.mouse_mode, "20", 0);
  remember_desktops({"HEADLESS-1"});
  auto saver = start_nagiroo({"/s"});
  ASSERT_TRUE(wait_for_saver());
  // The pointer arrives over the saver when it shows: arriving is no motion.
  EXPECT_FALSE(saver->wait_for_exit(500ms).has_value()) << "ended when the pointer arrived";
  switch (c.trigger) {
    case Trigger::key:
      sway_.type_key("a");
      break;
    case Trigger::click:
      sway_.click();
      break;
    case Trigger::move:
      sway_.move_pointer(40, 30);
      break;
    case Trigger::terminate:
      saver->send_signal(SIGTERM);
      break;
    case Trigger::interrupt:
      saver->send_signal(SIGINT);
      break;
  }
  if (c.ends) {
    // A signal ends it by that signal; the user's ways out with exit 0.
    const int code = c.trigger == Trigger::terminate   ? 128 + SIGTERM
                     : c.trigger == Trigger::interrupt ? 128 + SIGINT
                                                       : 0;
    EXPECT_EQ(saver->wait_for_exit(), code);
  } else {
    EXPECT_FALSE(saver->wait_for_exit(1000ms).has_value()) << "ended on " << c.name;
    sway_.type_key("a");
    EXPECT_EQ(saver->wait_for_exit(), 0);
  }
  // Gone from the screen with it: the desktop is back, the pointer over it somewhere.
  EXPECT_TRUE(wait_until([&] {
    return x11test::count_differences(sway_.capture("HEADLESS-1"), desktop_of_["HEADLESS-1"]) <=
           kPointerArea;
  }));
}

INSTANTIATE_TEST_SUITE_P(Inputs, SaverEnds,
                         ::testing::Values(EndCase{"key", Trigger::key, 1, true},
                                           EndCase{"click", Trigger::click, 1, true},
                                           EndCase{"move_in_mode_0", Trigger::move, 0, true},
                                           EndCase{"move_in_mode_1", Trigger::move, 1, false},
                                           EndCase{"terminate", Trigger::terminate, 0, true},
                                           EndCase{"interrupt", Trigger::interrupt, 0, true}),
                         [](const ::testing::TestParamInfo<EndCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

class SaverTicks : public WaylandSaver, public ::testing::WithParamInterface<int> {};

// At the stored speed the saver ticks once an interval, as on X11: over five seconds the ticks
// it logs are within 2 % of the intervals that passed between the first and the last.
TEST_P(SaverTicks, ComeOneAnIntervalOverFiveSeconds) {
  const int interval = GetParam();
  write_settings(1, std::to_string(interval).c_str(), 0);
  remember_desktops({"HEADLESS-1"});
  const auto log = sway_.scratch() / "ticks";  // the saver makes it, as the test user
  auto saver = start_nagiroo({"/s"}, {{"NAGIROO_TICK_LOG", log.string()}});
  ASSERT_TRUE(wait_for_saver());
  ASSERT_TRUE(wait_until(
      [&] {
        const std::vector<double> ticks = x11test::logged_ticks(log);
        return ticks.size() >= 2 && ticks.back() - ticks.front() >= 5000;
      },
      20s))
      << x11test::logged_ticks(log).size() << " ticks logged";
  saver->send_signal(SIGTERM);
  EXPECT_EQ(saver->wait_for_exit(), 128 + SIGTERM);
  const std::vector<double> ticks = x11test::logged_ticks(log);
  const double intervals = (ticks.back() - ticks.front()) / interval;
  EXPECT_NEAR(static_cast<double>(ticks.size() - 1), intervals, intervals * 0.02);
}

INSTANTIATE_TEST_SUITE_P(Speeds, SaverTicks, ::testing::Values(20, 200),
                         [](const ::testing::TestParamInfo<int>& param_info) {
                           return "Every" + std::to_string(param_info.param) + "ms";
                         });

TEST_F(WaylandSaver, AnOutputAddedWhileItRunsIsCovered) {
  write_settings(1, kFrozen, 0);
  remember_desktops({"HEADLESS-1"});
  auto saver = start_nagiroo({"/s"});
  ASSERT_TRUE(wait_for_saver());
  const std::string second = sway_.add_output();
  EXPECT_TRUE(sway_.output_shows(second, rendered_frame(800, 600, kSeed + 1)));
  // The first output goes on undisturbed.
  EXPECT_TRUE(sway_.output_shows("HEADLESS-1", rendered_frame(1280, 720, kSeed)));
  EXPECT_TRUE(saver->running());
  sway_.type_key("Escape");
  EXPECT_EQ(saver->wait_for_exit(), 0);
}

TEST_F(WaylandSaver, AnOutputThatChangesWhileItRunsStartsAgainAtItsNewSize) {
  const std::string second = sway_.add_output();
  write_settings(1, kFrozen, 0);
  remember_desktops({"HEADLESS-1", second});
  auto saver = start_nagiroo({"/s"});
  ASSERT_TRUE(wait_for_saver(second));
  sway_.swaymsg({"output", second, "resolution", "640x480"});
  EXPECT_TRUE(sway_.output_shows(second, rendered_frame(640, 480, kSeed + 1)));
  EXPECT_TRUE(sway_.output_shows("HEADLESS-1", rendered_frame(1280, 720, kSeed)));
  sway_.type_key("Escape");
  EXPECT_EQ(saver->wait_for_exit(), 0);
}

// The output's scale is the bear's: at scale 2 every pixel of the bear is a 2 x 2 block, drawn
// in the output's own pixels.
TEST_F(WaylandSaver, AtTheOutputsScaleTheBearIsDrawnThatMuchLarger) {
  sway_.swaymsg({"output", "HEADLESS-1", "scale", "2"});
  ASSERT_TRUE(sway_.has_scale("HEADLESS-1", 2));
  write_settings(1, kFrozen, 0);
  remember_desktops({"HEADLESS-1"});
  auto saver = start_nagiroo({"/s"});
  ASSERT_TRUE(wait_for_saver());
  EXPECT_TRUE(
      sway_.output_shows("HEADLESS-1", rendered_frame(1280, 720, kSeed, 0, std::nullopt, 2)));
  sway_.type_key("Escape");
  EXPECT_EQ(saver->wait_for_exit(), 0);
}

// The bear's scale at an output scale: where the compositor offers fractional-scale-v1 and
// viewporter (sway 1.10), the fractional scale with halves rounded up (1.25 gives 1, 1.5
// gives 2); elsewhere (sway 1.7) the integer scale the output announces (sway's is the one
// above a fractional scale, 2).
int bear_scale(const Announced& announced, const std::string& output, double output_scale) {
  if (announced.offers("wp_fractional_scale_manager_v1") && announced.offers("wp_viewporter")) {
    return std::clamp(static_cast<int>(std::floor(output_scale + 0.5)), 1, 8);
  }
  const auto integer = announced.integer_scales.find(output);
  EXPECT_NE(integer, announced.integer_scales.end()) << output << " announces no scale";
  return integer == announced.integer_scales.end() ? 1 : std::clamp(integer->second, 1, 8);
}

// At a fractional scale, with or without fractional-scale-v1, the saver covers the whole
// output in its own pixels, the desktop picture lies where the desktop was, and the bear is
// drawn at the scale above.
struct FractionalCase {
  const char* name;
  int width;
  int height;
  const char* scale;
  int mode;
  // 1280 / 1.5 is no whole number: sway makes the output 853 wide, and grim then stretches
  // what it takes by 1280 / 1279.5 from top to bottom, blending the rows by up to 0.28 at the
  // bottom: a channel may be off by 0.28 x 255 = 72 there.
  int tolerance;
};

class FractionalScale : public WaylandSaver,
                        public ::testing::WithParamInterface<FractionalCase> {};

TEST_P(FractionalScale, TheSaverCoversTheWholeOutputAndTheDesktopStaysInPlace) {
  const FractionalCase& c = GetParam();
  sway_.swaymsg({"output", "HEADLESS-1", "resolution",
                 std::to_string(c.width) + "x" + std::to_string(c.height), "scale", c.scale});
  ASSERT_TRUE(sway_.has_scale("HEADLESS-1", std::stod(c.scale)));
  write_settings(1, kFrozen, c.mode);
  std::optional<std::filesystem::path> desktop_file;
  if (c.mode != 0) {
    ASSERT_TRUE(put_desktop_picture(desktop_file.emplace(), true));
  } else {
    remember_desktops({"HEADLESS-1"});
  }
  const int scale = bear_scale(sway_.announced(), "HEADLESS-1", std::stod(c.scale));
  auto saver = start_nagiroo({"/s"});
  ASSERT_TRUE(wait_for_saver());
  EXPECT_TRUE(sway_.output_shows(
      "HEADLESS-1", rendered_frame(c.width, c.height, kSeed, c.mode, desktop_file, scale), 10000ms,
      c.tolerance))
      << "the bear at scale " << scale;
  sway_.type_key("Escape");
  EXPECT_EQ(saver->wait_for_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Scales, FractionalScale,
    ::testing::Values(FractionalCase{"one_and_a_half_mode_0", 1920, 1080, "1.5", 0, 0},
                      FractionalCase{"one_and_a_half_mode_1", 1920, 1080, "1.5", 1, 0},
                      FractionalCase{"one_and_a_quarter_mode_0", 1280, 720, "1.25", 0, 0},
                      FractionalCase{"one_and_a_quarter_mode_2", 1280, 720, "1.25", 2, 0},
                      FractionalCase{"one_and_a_half_853_wide_mode_0", 1280, 720, "1.5", 0, 80},
                      FractionalCase{"one_and_a_half_853_wide_mode_1", 1280, 720, "1.5", 1, 80}),
    [](const ::testing::TestParamInfo<FractionalCase>& param_info) {
      return std::string(param_info.param.name);
    });

TEST_F(WaylandSaver, AnOutputRemovedWhileItRunsIsDropped) {
  const std::string second = sway_.add_removable_output();
  write_settings(1, kFrozen, 0);
  remember_desktops({"HEADLESS-1", second});
  auto saver = start_nagiroo({"/s"});
  ASSERT_TRUE(wait_for_saver(second));
  ASSERT_TRUE(sway_.remove_output(second));
  EXPECT_FALSE(saver->wait_for_exit(1500ms).has_value()) << "ended with its output";
  // The first output goes on undisturbed.
  EXPECT_TRUE(sway_.output_shows("HEADLESS-1", rendered_frame(1280, 720, kSeed)));
  sway_.type_key("Escape");
  EXPECT_EQ(saver->wait_for_exit(), 0);
}

// The first output announced is the removable one here, the headless one second.
class WaylandSaverFirstOutputRemovable : public WaylandSaver {
 protected:
  WaylandSaverFirstOutputRemovable() : WaylandSaver(FirstOutput::removable) {}
};

// The next output becomes the primary, and the saver window moves there: it starts again with
// the primary's bear.
TEST_F(WaylandSaverFirstOutputRemovable, WhenTheFirstOutputGoesTheSecondCarriesOn) {
  write_settings(1, kFrozen, 0);
  remember_desktops({"X11-1", "HEADLESS-1"});
  auto saver = start_nagiroo({"/s"});
  ASSERT_TRUE(wait_for_saver("HEADLESS-1"));
  EXPECT_TRUE(sway_.output_shows("HEADLESS-1", rendered_frame(1280, 720, kSeed + 1)));
  ASSERT_TRUE(sway_.remove_output("X11-1"));
  EXPECT_FALSE(saver->wait_for_exit(1500ms).has_value()) << "ended with the first output";
  EXPECT_TRUE(sway_.output_shows("HEADLESS-1", rendered_frame(1280, 720, kSeed)))
      << "the saver window did not move to the second output";
  sway_.type_key("Escape");
  EXPECT_EQ(saver->wait_for_exit(), 0);
}

// The README's command for swayidle, with a timeout of a second. The user moves while the
// saver runs (mouse mode 1: that ends nothing), stays still past the timeout, and presses a
// key: the saver ends and stays away until the session has been idle for the timeout again.
// With `-w`, swayidle serves the "resumed" and "idle" it queued while it waited as soon as the
// saver ends, and starts it again at once.
TEST_F(WaylandSaver, UnderSwayidleAKeyEndsTheSaverUntilTheNextTimeout) {
  constexpr auto kTimeout = 1000ms;
  write_settings(1, "20", 0);
  remember_desktops({"HEADLESS-1"});
  const Surface& desktop = desktop_of_["HEADLESS-1"];
  // The pointer moves a little each round; where it was and where it is may both differ.
  const auto shows_desktop = [&] {
    return x11test::count_differences(sway_.capture("HEADLESS-1"), desktop) <= 2 * kPointerArea;
  };
  auto idle = sway_.start({"swayidle", "timeout", "1", "nagiroo /s"},
                          {{"PATH", sway_.scratch().string() + ":/usr/bin:/bin"},
                           {"XDG_CONFIG_HOME", (sway_.scratch() / "config").string()},
                           {"NAGIROO_SEED", std::to_string(kSeed)}});
  for (int round = 1; round <= 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(wait_for_saver()) << "the saver did not start";
    sway_.move_pointer(5, 5);
    std::this_thread::sleep_for(kTimeout + 500ms);
    const auto before_key = std::chrono::steady_clock::now();
    sway_.type_key("Escape");
    ASSERT_TRUE(wait_until(shows_desktop, 5s)) << "the desktop did not show within 5 s of the key";
    // The next timeout starts with the key, which comes after `before_key`.
    while (std::chrono::steady_clock::now() < before_key + kTimeout) {
      ASSERT_TRUE(shows_desktop()) << "the saver came back before the timeout";
    }
  }
  idle->send_signal(SIGTERM);
  EXPECT_TRUE(idle->wait_for_exit().has_value());
}

TEST_F(WaylandSaver, ACompositorThatGoesAwayEndsItWithAnErrorAndNoCore) {
  write_settings(1, "20", 0);
  remember_desktops({"HEADLESS-1"});
  const auto log = sway_.scratch() / "saver.log";
  auto saver = start_nagiroo_logged({"/s"}, log);
  ASSERT_TRUE(wait_for_saver());
  sway_.kill_compositor();
  // 1: its own error, not 128 + a signal.
  EXPECT_EQ(saver->wait_for_exit(), 1);
  EXPECT_NE(read_text(log).find("Wayland compositor"), std::string::npos) << read_text(log);
}

// The compositor going away while grim hangs: the saver ends at once with the one line of a
// lost compositor, not when grim's 3 s are out, and grim and its child go with it.
TEST_F(WaylandSaver, ACompositorThatGoesAwayWhileGrimRunsEndsItAtOnce) {
  write_settings(1, kFrozen, 1);
  remember_desktops({"HEADLESS-1"});
  const auto folder = sway_.scratch() / "hanging";
  std::filesystem::create_directory(folder);
  const auto grim = x11test::write_hanging_helper(folder / "grim");
  const auto log = sway_.scratch() / "saver.log";
  auto saver = start_nagiroo_logged({"/s"}, log, {}, grim_first_on_path(folder));
  ASSERT_TRUE(x11test::wait_for_helper_runs(grim, 1)) << "grim did not start";
  const std::vector<pid_t> pids = x11test::helper_pids(grim);
  std::this_thread::sleep_for(300ms);
  sway_.kill_compositor();
  EXPECT_EQ(saver->wait_for_exit(1500ms), 1) << "waited for grim";
  for (const pid_t pid : pids) {
    EXPECT_TRUE(wait_until([&] { return x11test::process_gone(pid); }, 1000ms))
        << "left running: " << pid;
  }
  const std::string said = read_text(log);
  EXPECT_NE(said.find("the connection to the Wayland compositor is lost"), std::string::npos)
      << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST_F(WaylandSaver, ThePreviewSaysWhyItCannotRunAndFails) {
  const auto log = sway_.scratch() / "preview.log";
  auto preview = start_nagiroo_logged({"/p", "12345"}, log);
  EXPECT_EQ(preview->wait_for_exit(), 1);
  const std::string said = read_text(log);
  EXPECT_NE(said.find("preview (/p)"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST_F(WaylandSaver, AnUnknownBackendIsRefusedWithAMessage) {
  const auto log = sway_.scratch() / "backend.log";
  auto saver = start_nagiroo_logged({"/s"}, log, {{"NAGIROO_BACKEND", "mir"}});
  EXPECT_EQ(saver->wait_for_exit(), 1);
  const std::string said = read_text(log);
  EXPECT_NE(said.find("NAGIROO_BACKEND must be x11 or wayland, not 'mir'"), std::string::npos)
      << said;
}

TEST_F(WaylandSaver, ASecondStartWhileTheSaverRunsEndsAtOnce) {
  write_settings(1, "20", 0);
  remember_desktops({"HEADLESS-1"});
  auto first = start_nagiroo({"/s"});
  ASSERT_TRUE(wait_for_saver());
  auto second = start_nagiroo({"/s"});
  EXPECT_EQ(second->wait_for_exit(), 0);
  EXPECT_TRUE(first->running());
  sway_.type_key("a");
  EXPECT_EQ(first->wait_for_exit(), 0);
}

TEST_F(WaylandSaver, WithoutGrimTheBackgroundIsBlackAndItSaysWhy) {
  write_settings(1, kFrozen, 1);
  remember_desktops({"HEADLESS-1"});
  const auto log = sway_.scratch() / "saver.log";
  // No grim on this PATH.
  auto saver = start_nagiroo_logged({"/s"}, log, {}, "env PATH=/nonexistent");
  ASSERT_TRUE(wait_for_saver());
  EXPECT_TRUE(sway_.output_shows("HEADLESS-1", rendered_frame(1280, 720, kSeed, 0)));
  const std::string said = read_text(log);
  EXPECT_NE(said.find("grim is not installed"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  sway_.type_key("a");
  EXPECT_EQ(saver->wait_for_exit(), 0);
}

// grim hanging on both outputs, with a child of its own, as it does where the compositor
// never answers: the outputs are covered within a few seconds all the same, a signal while it
// hangs ends the saver at once and by that signal, and grim and its child go in either case.
struct HangingGrimCase {
  const char* name;
  int signal;  // sent while grim hangs; 0: none
  const char* said;
};

class HangingGrim : public WaylandSaver, public ::testing::WithParamInterface<HangingGrimCase> {};

TEST_P(HangingGrim, NeitherKeepsTheOutputsUncoveredNorOutlivesTheSaver) {
  const HangingGrimCase& c = GetParam();
  const std::string second = sway_.add_output();
  write_settings(1, kFrozen, 1);
  remember_desktops({"HEADLESS-1", second});
  const Surface first_frame = rendered_frame(1280, 720, kSeed);
  const Surface second_frame = rendered_frame(800, 600, kSeed + 1);
  const auto folder = sway_.scratch() / "hanging";
  std::filesystem::create_directory(folder);
  const auto grim = x11test::write_hanging_helper(folder / "grim");
  const auto log = sway_.scratch() / "saver.log";
  const auto started = std::chrono::steady_clock::now();
  auto saver = start_nagiroo_logged({"/s"}, log, {}, grim_first_on_path(folder));
  ASSERT_TRUE(x11test::wait_for_helper_runs(grim, 1)) << "grim did not start";
  if (c.signal != 0) {
    std::this_thread::sleep_for(300ms);
    saver->send_signal(c.signal);
    EXPECT_EQ(saver->wait_for_exit(3000ms), 128 + c.signal) << "did not end by the signal at once";
  } else {
    // Over black, each output: grim gave no picture.
    EXPECT_TRUE(sway_.output_shows("HEADLESS-1", first_frame));
    EXPECT_TRUE(sway_.output_shows(second, second_frame));
    // Was 10 s an output, one after the other.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 8s) << "covered too late";
  }
  const std::vector<pid_t> pids = x11test::helper_pids(grim);
  EXPECT_GE(pids.size(), c.signal != 0 ? 2U : 4U) << "no grim for each output";
  for (const pid_t pid : pids) {
    EXPECT_TRUE(wait_until([&] { return x11test::process_gone(pid); }, 1000ms))
        << "left running: " << pid;
  }
  if (c.signal == 0) {
    sway_.type_key("a");
    EXPECT_EQ(saver->wait_for_exit(), 0);
  }
  const std::string said = read_text(log);
  EXPECT_NE(said.find(c.said), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

INSTANTIATE_TEST_SUITE_P(
    Ends, HangingGrim,
    ::testing::Values(HangingGrimCase{"covered", 0,
                                      "no desktop picture (grim did not answer within 3 s)"},
                      HangingGrimCase{"sigterm", SIGTERM, "asked to end while grim ran"},
                      HangingGrimCase{"sigint", SIGINT, "asked to end while grim ran"}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

// A valid PNG of `side` x `side` black pixels, one bit each: a few kilobytes that decode into
// gigabytes.
void write_huge_png(const std::filesystem::path& path, std::uint32_t side) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  ASSERT_EQ(setjmp(png_jmpbuf(png)), 0) << "libpng failed";
  png_init_io(png, file);
  png_set_IHDR(png, info, side, side, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(side / 8);
  for (std::uint32_t y = 0; y < side; ++y) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

// The peak resident memory of a running process, in KiB.
long peak_memory_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  }
  return -1;
}

TEST_F(WaylandSaver, APictureLargerThanItsOutputIsRefusedBeforeItIsDecoded) {
  write_settings(1, kFrozen, 1);
  remember_desktops({"HEADLESS-1"});
  const Surface black_frame = rendered_frame(1280, 720, kSeed);
  const auto folder = sway_.scratch() / "huge";
  std::filesystem::create_directory(folder);
  write_huge_png(folder / "huge.png", 16384);
  std::ofstream(folder / "grim") << "#!/bin/sh\nexec cat " << (folder / "huge.png").string()
                                 << "\n";
  std::filesystem::permissions(folder / "grim", std::filesystem::perms(0755));
  const auto log = sway_.scratch() / "saver.log";
  auto saver = start_nagiroo_logged({"/s"}, log, {}, grim_first_on_path(folder));
  ASSERT_TRUE(wait_for_saver());
  EXPECT_TRUE(sway_.output_shows("HEADLESS-1", black_frame));
  // Decoded, the picture alone would take 1.8 GB.
  EXPECT_LT(peak_memory_kib(saver->pid()), 256 * 1024) << "KiB at the peak";
  const std::string said = read_text(log);
  EXPECT_NE(said.find("no desktop picture (grim's picture of 16384x16384 pixels is larger than "
                      "its output of 1280x720)"),
            std::string::npos)
      << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  sway_.type_key("a");
  EXPECT_EQ(saver->wait_for_exit(), 0);
}

// Reads a WAYLAND_DEBUG log of the saver.
struct ProtocolLog {
  std::vector<std::string> lines;
  explicit ProtocolLog(const std::string& text) {
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
  }
};

TEST_F(WaylandSaver, OnlyChangedRectanglesAreDamagedAndBuffersAreReusedOnlyAfterRelease) {
  write_settings(1, "20", 0);
  remember_desktops({"HEADLESS-1"});
  const auto log = sway_.scratch() / "protocol.log";
  auto saver = start_nagiroo_logged({"/s"}, log, {{"WAYLAND_DEBUG", "1"}});
  ASSERT_TRUE(wait_for_saver());
  sway_.move_pointer(1, 1);
  std::this_thread::sleep_for(2s);  // about 100 ticks of the walk-in
  sway_.type_key("a");
  ASSERT_EQ(saver->wait_for_exit(), 0);

  const ProtocolLog protocol(read_text(log));
  // libwayland 1.21 names an object wl_surface@3 in its log, 1.23 wl_surface#3.
  const std::regex attach(R"(-> wl_surface[@#](\d+)\.attach\(wl_buffer[@#](\d+))");
  const std::regex release(R"(wl_buffer[@#](\d+)\.release\(\))");
  const std::regex damage(R"(-> wl_surface[@#](\d+)\.damage_buffer\((\d+), (\d+), (\d+), (\d+)\))");
  const std::regex hidden(R"(-> wl_pointer[@#]\d+\.set_cursor\(\d+, nil, 0, 0\))");
  const std::regex locked(R"(-> zwp_pointer_constraints_v1[@#]\d+\.lock_pointer\()");
  std::set<std::string> held;  // buffers the compositor has not given back
  std::map<std::string, int> damages_of;
  int small_damages = 0;
  int attaches = 0;
  bool pointer_hidden = false;
  bool pointer_locked = false;
  for (const std::string& line : protocol.lines) {
    std::smatch match;
    if (std::regex_search(line, match, attach)) {
      ++attaches;
      EXPECT_FALSE(held.contains(match[2])) << "buffer " << match[2] << " reused before release";
      held.insert(match[2]);
    } else if (std::regex_search(line, match, release)) {
      held.erase(match[1]);
    } else if (std::regex_search(line, match, damage)) {
      const int w = std::stoi(match[4]);
      const int h = std::stoi(match[5]);
      if (damages_of[match[1]]++ == 0) continue;  // the first frame is shown whole
      EXPECT_LE(w, 200) << line;
      EXPECT_LE(h, 200) << line;
      ++small_damages;
    }
    pointer_hidden = pointer_hidden || std::regex_search(line, hidden);
    pointer_locked = pointer_locked || std::regex_search(line, locked);
  }
  EXPECT_GE(attaches, 20) << "too few frames went out";
  EXPECT_GE(small_damages, 20);
  EXPECT_TRUE(pointer_hidden) << "the pointer was never hidden";
  EXPECT_TRUE(pointer_locked) << "the pointer was never locked";
}

// Where the compositor offers the layer shell (sway), the saver is a surface of the overlay
// layer: when another program switches the workspace, the output stays covered and the keys
// still reach the saver. A fullscreen toplevel gave up both: sway showed the other workspace.
TEST_F(WaylandSaver, StaysOverTheOutputWhenAnotherProgramSwitchesTheWorkspace) {
  ASSERT_TRUE(sway_.announced().offers("zwlr_layer_shell_v1"));
  write_settings(1, kFrozen, 0);
  remember_desktops({"HEADLESS-1"});
  const Surface frame = rendered_frame(1280, 720, kSeed);
  auto saver = start_nagiroo({"/s"});
  ASSERT_TRUE(wait_for_saver());
  ASSERT_TRUE(sway_.output_shows("HEADLESS-1", frame));
  sway_.swaymsg({"workspace", "2"});
  std::this_thread::sleep_for(500ms);  // sway has drawn the other workspace
  EXPECT_TRUE(sway_.output_shows("HEADLESS-1", frame, 100ms));
  sway_.type_key("a");
  EXPECT_EQ(saver->wait_for_exit(), 0);
}

// The installed sway's version, major and minor; {0, 0} when it does not say.
std::pair<int, int> sway_version() {
  std::FILE* pipe = popen("sway --version 2>/dev/null", "r");
  if (pipe == nullptr) return {0, 0};
  std::pair<int, int> version{0, 0};
  if (std::fscanf(pipe, "sway version %d.%d", &version.first, &version.second) != 2) {
    version = {0, 0};
  }
  pclose(pipe);
  return version;
}

// CLOCK_MONOTONIC in milliseconds, as the tick log counts.
double monotonic_ms() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The wall clock in seconds, as strace -ttt counts.
double wall_seconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

int ticks_between(const std::vector<double>& ticks, double from, double to) {
  return static_cast<int>(std::count_if(ticks.begin(), ticks.end(),
                                        [&](double tick) { return tick >= from && tick < to; }));
}

// The waits for events (ppoll) that strace -ttt logged in `trace` between `from` and `to`.
int waits_between(const std::filesystem::path& trace, double from, double to) {
  std::ifstream in(trace);
  int count = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    double at = 0;
    std::string call;
    if (fields >> at >> call && call.starts_with("ppoll(") && at >= from && at < to) ++count;
  }
  return count;
}

// Under an opaque overlay surface, as under a lock screen, sway draws the saver nowhere and
// answers none of its frame callbacks: after at most a second the saver neither ticks nor waits
// for anything but the compositor's messages. Once it shows again, one late tick at once and
// then one an interval. sway 1.7, which draws every layer surface, answers them all: there it
// can only go on ticking, and the test says so.
TEST_F(WaylandSaver, UnderAnotherOverlaySurfaceItStopsTickingUntilItShowsAgain) {
  constexpr int kInterval = 20;
  write_settings(1, std::to_string(kInterval).c_str(), 0);
  remember_desktops({"HEADLESS-1"});
  const auto ticks_log = sway_.scratch() / "ticks";
  const auto trace = sway_.scratch() / "waits";
  const auto cover_binary = sway_.scratch() / "cover";
  std::filesystem::copy_file(NAGIROO_OVERLAY_COVER_BINARY, cover_binary);
  sway_.hand_over(cover_binary);
  auto saver = start_nagiroo_logged({"/s"}, sway_.scratch() / "saver.log",
                                    {{"NAGIROO_TICK_LOG", ticks_log.string()}},
                                    "strace -qq -ttt -e trace=ppoll -o " + trace.string());
  ASSERT_TRUE(wait_for_saver());
  ASSERT_TRUE(wait_until([&] { return x11test::logged_ticks(ticks_log).size() >= 10; }));

  auto cover = sway_.start({cover_binary.string()});
  ASSERT_TRUE(wait_until([&] {
    return !(sway_.capture("HEADLESS-1") == desktop_of_["HEADLESS-1"]) &&
           x11test::count_differences(sway_.capture("HEADLESS-1"), Surface(1280, 720)) <=
               kPointerArea;
  })) << "the cover does not show";
  // A second without an answer, and some intervals more.
  std::this_thread::sleep_for(1300ms);
  const double hidden_from = monotonic_ms();
  const double waits_from = wall_seconds();
  std::this_thread::sleep_for(2s);
  const double hidden_to = monotonic_ms();
  const double waits_to = wall_seconds();
  const int hidden_ticks = ticks_between(x11test::logged_ticks(ticks_log), hidden_from, hidden_to);
  const int hidden_waits = waits_between(trace, waits_from, waits_to);
  if (sway_version() < std::pair{1, 8} && hidden_ticks > 0) {
    cover.reset();
    sway_.type_key("Escape");
    EXPECT_EQ(saver->wait_for_exit(), 0);
    GTEST_SKIP() << "this sway answers the frame callbacks of a surface it does not show";
  }
  EXPECT_EQ(hidden_ticks, 0);
  EXPECT_LE(hidden_waits, 2);

  cover.reset();  // killed: its surface goes
  const double shown_at = monotonic_ms();
  ASSERT_TRUE(wait_until([&] {
    const auto ticks = x11test::logged_ticks(ticks_log);
    return !ticks.empty() && ticks.back() > shown_at + 400;
  })) << "the ticks do not come back";
  const std::vector<double> ticks = x11test::logged_ticks(ticks_log);
  const auto first_after =
      std::find_if(ticks.begin(), ticks.end(), [&](double tick) { return tick >= shown_at; });
  ASSERT_NE(first_after, ticks.end());
  // The late tick, then the next at its due time: no burst of the missed ones.
  EXPECT_LE(ticks_between(ticks, *first_after, *first_after + 2 * kInterval), 3);
  EXPECT_NEAR(ticks_between(ticks, *first_after + 100, *first_after + 300), 200 / kInterval, 2);
  sway_.type_key("Escape");
  EXPECT_EQ(saver->wait_for_exit(), 0);
}

// The desktop pictures are taken before the saver makes any surface: a compositor may show
// grim only a fullscreen surface once there is one (phoc gives back black then).
TEST_F(WaylandSaver, TakesTheDesktopPicturesBeforeItMakesASurface) {
  write_settings(1, kFrozen, 1);
  const std::string second = sway_.add_output();
  remember_desktops({"HEADLESS-1", second});
  const auto folder = sway_.scratch() / "slow";
  std::filesystem::create_directory(folder);
  // grim as it is, a second late, having left a file to say that it runs.
  std::ofstream(folder / "grim") << "#!/bin/sh\ntouch \"$0.ran.$$\"\nsleep 1\nexec /usr/bin/grim "
                                    "\"$@\"\n";
  std::filesystem::permissions(folder / "grim", std::filesystem::perms(0755));
  const auto log = sway_.scratch() / "protocol.log";
  auto saver =
      start_nagiroo_logged({"/s"}, log, {{"WAYLAND_DEBUG", "1"}}, grim_first_on_path(folder));
  const auto grims_running = [&] {
    int ran = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      ran += entry.path().filename().string().starts_with("grim.ran.") ? 1 : 0;
    }
    return ran;
  };
  ASSERT_TRUE(wait_until([&] { return grims_running() == 2; })) << "not one grim an output";
  const std::regex surface_made(R"(-> wl_compositor[@#]\d+\.create_surface\()");
  for (const std::string& line : ProtocolLog(read_text(log)).lines) {
    EXPECT_FALSE(std::regex_search(line, surface_made)) << "a surface before grim: " << line;
  }
  ASSERT_TRUE(wait_for_saver());
  sway_.type_key("a");
  EXPECT_EQ(saver->wait_for_exit(), 0);
  EXPECT_EQ(grims_running(), 2) << "grim ran again";
}

// A picture of black only is no desktop picture: said in the one line, as the other failures.
TEST_F(WaylandSaver, AnAllBlackDesktopPictureIsSaid) {
  write_settings(1, kFrozen, 2);
  remember_desktops({"HEADLESS-1"});
  const auto folder = sway_.scratch() / "black";
  std::filesystem::create_directory(folder);
  std::FILE* picture = std::fopen((folder / "black.png").c_str(), "wb");
  ASSERT_NE(picture, nullptr);
  write_png(picture, Surface(1280, 720), (folder / "black.png").string());
  std::fclose(picture);
  std::ofstream(folder / "grim") << "#!/bin/sh\nexec cat " << (folder / "black.png").string()
                                 << "\n";
  std::filesystem::permissions(folder / "grim", std::filesystem::perms(0755));
  const auto log = sway_.scratch() / "saver.log";
  auto saver = start_nagiroo_logged({"/s"}, log, {}, grim_first_on_path(folder));
  ASSERT_TRUE(wait_for_saver());
  EXPECT_TRUE(
      sway_.output_shows("HEADLESS-1", rendered_frame(1280, 720, kSeed, 2, folder / "black.png")));
  sway_.type_key("a");
  EXPECT_EQ(saver->wait_for_exit(), 0);
  const std::string said = read_text(log);
  EXPECT_NE(said.find("no desktop picture (grim's picture is all black); the background is black"),
            std::string::npos)
      << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

struct DesktopCase {
  int mode;
};

class DesktopModes : public WaylandSaver, public ::testing::WithParamInterface<DesktopCase> {};

TEST_P(DesktopModes, TheSaverStartsOverTheDesktopGrimSees) {
  const int mode = GetParam().mode;
  write_settings(1, kFrozen, mode);
  std::filesystem::path desktop_file;
  ASSERT_TRUE(put_desktop_picture(desktop_file));

  auto saver = start_nagiroo({"/s"});
  ASSERT_TRUE(wait_for_saver());
  EXPECT_TRUE(
      sway_.output_shows("HEADLESS-1", rendered_frame(1280, 720, kSeed, mode, desktop_file)));
  sway_.type_key("a");
  EXPECT_EQ(saver->wait_for_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, DesktopModes, ::testing::Values(DesktopCase{1}, DesktopCase{2}),
                         [](const ::testing::TestParamInfo<DesktopCase>& param_info) {
                           return "mode_" + std::to_string(param_info.param.mode);
                         });

}  // namespace
}  // namespace nagiroo::waylandtest

namespace nagiroo::waylandtest {
namespace {

std::uint64_t fingerprint(const Surface& picture) {
  std::uint64_t hash = 1469598103934665603ULL;
  for (const std::uint32_t pixel : picture.pixels()) hash = (hash ^ pixel) * 1099511628211ULL;
  return hash;
}

// While the bear moves, the screen never shows a frame the renderer does not draw: no picture
// half-way between two frames, none missing a change, whichever buffer the compositor reads.
class MovingFrames : public WaylandSaver, public ::testing::WithParamInterface<DesktopCase> {};

TEST_P(MovingFrames, EveryPictureWhileItRunsIsOneOfTheRenderersFrames) {
  constexpr int kTicks = 250;
  const int mode = GetParam().mode;
  write_settings(1, "20", mode);
  std::vector<std::string> argv{NAGIROO_RENDER_BINARY,
                                "--size",
                                "1280x720",
                                "--mode",
                                std::to_string(mode),
                                "--seed",
                                std::to_string(kSeed),
                                "--ticks",
                                std::to_string(kTicks)};
  if (mode != 0) {
    std::filesystem::path desktop_file;
    ASSERT_TRUE(put_desktop_picture(desktop_file));
    argv.insert(argv.end(), {"--desktop", desktop_file.string()});
  } else {
    remember_desktops({"HEADLESS-1"});
  }
  const auto frames = renders_.path() / "moving";
  argv.insert(argv.end(), {"--png-dir", frames.string()});
  Process renderer(argv, {});
  ASSERT_EQ(renderer.wait_for_exit(60s), 0);
  std::map<std::uint64_t, int> tick_of;
  for (int tick = kTicks; tick >= 0; --tick) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", tick);
    tick_of[fingerprint(read_picture_file((frames / name).string()))] = tick;
  }

  auto saver = start_nagiroo({"/s"});
  ASSERT_TRUE(wait_for_saver());
  // At 20 ms a tick the renderer's frames last 5 s; the pictures stop well before.
  int pictures = 0;
  int last_tick = -1;
  for (const auto until = std::chrono::steady_clock::now() + 4s;
       std::chrono::steady_clock::now() < until && last_tick < kTicks / 2;) {
    const Surface shot = sway_.capture("HEADLESS-1");
    const auto found = tick_of.find(fingerprint(shot));
    if (found == tick_of.end()) {
      keep_picture(shot, "unknown-frame");
      ADD_FAILURE() << "picture " << pictures << " (after tick " << last_tick
                    << ") is none of the renderer's frames";
      break;
    }
    EXPECT_GE(found->second, last_tick) << "the screen went back to an older frame";
    last_tick = found->second;
    ++pictures;
  }
  EXPECT_GE(pictures, 10);
  EXPECT_GT(last_tick, 20) << "the bear did not move";
  saver->send_signal(SIGTERM);
  EXPECT_EQ(saver->wait_for_exit(), 128 + SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(Modes, MovingFrames,
                         ::testing::Values(DesktopCase{0}, DesktopCase{1}, DesktopCase{2}),
                         [](const ::testing::TestParamInfo<DesktopCase>& param_info) {
                           return "mode_" + std::to_string(param_info.param.mode);
                         });

// The first view whose description starts with `role` and holds `part`.
const SceneView* find_view(const std::vector<SceneView>& scene, const std::string& role,
                           const std::string& part) {
  for (const SceneView& view : scene) {
    if (view.description.starts_with(role) && view.description.find(part) != std::string::npos) {
      return &view;
    }
  }
  return nullptr;
}

struct WestonCase {
  const char* name;
  WestonBackend backend;
};

class WestonSaver : public ::testing::TestWithParam<WestonCase> {};

// On a compositor with none of wlroots' protocols, under weston's desktop shell: the saver
// lies above the shell's panel and covers the whole output, its frames are the renderer's,
// and a key ends it where weston has a keyboard; the desktop picture cannot be had, and the
// saver says so once.
TEST_P(WestonSaver, CoversThePanelRunsTheRenderersFramesAndSaysWhyTheDesktopIsBlack) {
  const WestonCase& c = GetParam();
  WestonSession weston(640, 480, c.backend);
  const auto binary = weston.scratch() / "nagiroo";
  std::filesystem::copy_file(NAGIROO_BINARY, binary);
  const auto config = weston.scratch() / "config";
  std::filesystem::create_directories(config / "Mopeton");
  std::ofstream(config / "Mopeton" / "settings.ini")
      << "[Option]\nmouse mode=1\ntiko speed=20\nkage mode=1\n";
  weston.hand_over(binary);
  weston.hand_over(config);

  x11test::ScratchFolder renders;
  const auto frames = renders.path() / "frames";
  Process renderer({NAGIROO_RENDER_BINARY, "--size", "640x480", "--seed", std::to_string(kSeed),
                    "--ticks", "600", "--png-dir", frames.string()},
                   {});
  ASSERT_EQ(renderer.wait_for_exit(60s), 0);
  std::map<std::uint64_t, int> tick_of;
  for (int tick = 600; tick >= 0; --tick) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", tick);
    tick_of[fingerprint(read_picture_file((frames / name).string()))] = tick;
  }

  const auto log = weston.scratch() / "saver.log";
  auto saver =
      weston.start({"sh", "-c", "exec \"$0\" /s 2>" + log.string(), binary.string()},
                   {{"XDG_CONFIG_HOME", config.string()}, {"NAGIROO_SEED", std::to_string(kSeed)}});
  std::vector<SceneView> scene;
  const auto saver_view = [&] { return find_view(scene, "role xdg_toplevel", "of nagiroo"); };
  ASSERT_TRUE(wait_until(
      [&] {
        scene = weston.scene();
        return saver_view() != nullptr;
      },
      20s))
      << "weston lists no surface of the saver";
  // Some 25 frames later: the shell places a fullscreen surface anew on its second one.
  std::this_thread::sleep_for(500ms);
  scene = weston.scene();
  const SceneView* ours = saver_view();
  const SceneView* panel = find_view(scene, "role (null)", "panel for output");
  ASSERT_NE(ours, nullptr) << "the saver's surface went";
  ASSERT_NE(panel, nullptr) << "weston shows no panel";
  EXPECT_GT(ours->layer, panel->layer) << "the saver lies below the panel";
  EXPECT_EQ(ours->area.w, 640);
  EXPECT_EQ(ours->area.h, 480);
  if (c.backend == WestonBackend::headless && (ours->area.x != 0 || ours->area.y != 0)) {
    saver->send_signal(SIGTERM);
    GTEST_SKIP() << "weston's desktop shell moved the fullscreen saver to (" << ours->area.x << ", "
                 << ours->area.y
                 << ") on its second frame: it places a fullscreen surface anew only when a "
                    "seat activates it (weston 10 placed it itself), and its headless backend "
                    "has no seat";
  }
  EXPECT_EQ(ours->area.x, 0);
  EXPECT_EQ(ours->area.y, 0);
  // The whole screen, panel and all, is the renderer's frame. The walk-in takes the first
  // 160 ticks: a frame after it shows the bear on the screen.
  int tick_seen = -1;
  EXPECT_TRUE(wait_until(
      [&] {
        const auto found = tick_of.find(fingerprint(weston.capture()));
        if (found != tick_of.end()) tick_seen = found->second;
        return tick_seen > 0;
      },
      20s))
      << "no frame of the renderer's on the screen";
  if (c.backend == WestonBackend::x11) {
    weston.type_key("a");
    EXPECT_EQ(saver->wait_for_exit(), 0);
  } else {
    saver->send_signal(SIGTERM);
    EXPECT_EQ(saver->wait_for_exit(), 128 + SIGTERM);
  }
  const std::string said = read_text(log);
  EXPECT_NE(said.find("no desktop picture (grim failed"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

INSTANTIATE_TEST_SUITE_P(Backends, WestonSaver,
                         ::testing::Values(WestonCase{"with_a_seat", WestonBackend::x11},
                                           WestonCase{"headless_without_a_seat",
                                                      WestonBackend::headless}),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

}  // namespace
}  // namespace nagiroo::waylandtest
