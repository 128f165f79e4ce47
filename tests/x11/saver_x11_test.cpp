// The full-screen saver on a real X server.
// gtest first: Xlib defines None and Bool as macros.
#include "x11_fixture.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <signal.h>

#include <set>
#include <unordered_map>

#include "picture_files/picture_decoder.h"
#include "platform/x11/input_grab.h"

namespace nagiroo::x11test {
namespace {

// A speed so slow that no tick comes during a test: the screen keeps the first frame.
constexpr const char* kFrozen = "30000";

std::string options(int mouse_mode, const char* speed, int mode) {
  return "[Option]\nmouse mode=" + std::to_string(mouse_mode) + "\ntiko speed=" + speed +
         "\nkage mode=" + std::to_string(mode) + "\n";
}

struct FirstFrameCase {
  int mode;
  bool shared_memory;  // MIT-SHM, or plain XPutImage
};

class SaverFirstFrame : public X11Test, public ::testing::WithParamInterface<FirstFrameCase> {};

TEST_P(SaverFirstFrame, IsTheRenderersFrameZeroOverTheBackground) {
  const auto [mode, shared_memory] = GetParam();
  write_settings(config_home(), options(1, kFrozen, mode));
  if (mode != 0) show_desktop(640, 480);
  const Surface expected = rendered_frame(640, 480, mode, mode != 0);

  auto saver = start_nagiroo(
      {"/s"}, {{"NAGIROO_NO_SHM", shared_memory ? std::nullopt : std::optional<std::string>("1")}});
  ASSERT_TRUE(wait_for_saver_window());
  EXPECT_TRUE(screen_shows(expected, 0, 0));
  // Covered and uncovered again, the window repaints itself from its image.
  const Window cover = make_window(display(), 100, 100, 300, 200);
  XDestroyWindow(display(), cover);
  XSync(display(), False);
  EXPECT_TRUE(screen_shows(expected, 0, 0));

  xdotool(display_name(), {"key", "space"});
  EXPECT_EQ(saver->wait_for_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(BackgroundModes, SaverFirstFrame,
                         ::testing::Values(FirstFrameCase{0, true}, FirstFrameCase{1, true},
                                           FirstFrameCase{2, true}, FirstFrameCase{0, false},
                                           FirstFrameCase{1, false}, FirstFrameCase{2, false}),
                         [](const ::testing::TestParamInfo<FirstFrameCase>& param_info) {
                           return "mode_" + std::to_string(param_info.param.mode) +
                                  (param_info.param.shared_memory ? "_shm" : "_putimage");
                         });

std::uint64_t fingerprint(const Surface& picture) {
  std::uint64_t hash = 1469598103934665603ULL;
  for (const std::uint32_t pixel : picture.pixels()) hash = (hash ^ pixel) * 1099511628211ULL;
  return hash;
}

class SmallScreen : public X11Test {
 protected:
  SmallScreen() : X11Test(320, 240) {}
};

// Over the wiped-out desktop each screenshot is one of the renderer's frames, later ones show
// later frames, and the trail the bear leaves behind is there.
TEST_F(SmallScreen, TheBearMovesFrameForFrameAsRendered) {
  write_settings(config_home(), options(1, "20", 2));
  const auto desktop = show_desktop(320, 240);
  const auto folder = scratch() / "frames";
  render({"--size", "320x240", "--mode", "2", "--seed", kSeed, "--ticks", "600", "--png-dir",
          folder.string(), "--desktop", desktop.string()});
  // Some pictures recur (the bear off the screen): each stands for its first and last tick.
  std::unordered_map<std::uint64_t, std::pair<int, int>> ticks_of;
  for (int tick = 0; tick <= 600; ++tick) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", tick);
    const auto hash = fingerprint(read_picture_file((folder / name).string()));
    auto [entry, fresh] = ticks_of.try_emplace(hash, tick, tick);
    if (!fresh) entry->second.second = tick;
  }

  auto saver = start_nagiroo({"/s"});
  ASSERT_TRUE(wait_for_saver_window());
  std::vector<std::pair<int, int>> seen;
  // Until the bear has paddled out for a while (past tick 130), which takes some seconds.
  ASSERT_TRUE(wait_until(
      [&] {
        const auto found = ticks_of.find(fingerprint(screenshot(display(), 0, 0, 320, 240)));
        if (found != ticks_of.end() && (seen.empty() || found->second != seen.back())) {
          seen.push_back(found->second);
        }
        return !seen.empty() && seen.back().first > 130;
      },
      20s))
      << "frames seen: " << seen.size();
  EXPECT_GE(seen.size(), 5U);
  std::string order;
  for (const auto& [first, last] : seen) {
    order += " " + std::to_string(first) + "-" + std::to_string(last);
  }
  SCOPED_TRACE("ticks seen:" + order);
  // The frames come in the order of their ticks.
  int earliest = 0;
  for (const auto& [first, last] : seen) {
    EXPECT_GE(last, earliest) << "a frame of tick " << first << "-" << last << " came late";
    earliest = std::max(earliest, first);
  }
  xdotool(display_name(), {"key", "Escape"});
  EXPECT_EQ(saver->wait_for_exit(), 0);
}

class SaverTicks : public X11Test, public ::testing::WithParamInterface<int> {
 protected:
  SaverTicks() : X11Test(320, 240) {}
};

// At the stored speed the saver ticks once an interval: over five seconds the ticks it logs
// are within 2 % of the intervals that passed between the first and the last.
TEST_P(SaverTicks, ComeOneAnIntervalOverFiveSeconds) {
  const int interval = GetParam();
  write_settings(config_home(), options(1, std::to_string(interval).c_str(), 0));
  const auto log = scratch() / "ticks";
  auto saver = start_nagiroo({"/s"}, {{"NAGIROO_TICK_LOG", log.string()}});
  ASSERT_TRUE(wait_for_saver_window());
  ASSERT_TRUE(wait_until(
      [&] {
        const std::vector<double> ticks = logged_ticks(log);
        return ticks.size() >= 2 && ticks.back() - ticks.front() >= 5000;
      },
      20s))
      << logged_ticks(log).size() << " ticks logged";
  xdotool(display_name(), {"key", "Escape"});
  EXPECT_EQ(saver->wait_for_exit(), 0);
  const std::vector<double> ticks = logged_ticks(log);
  const double intervals = (ticks.back() - ticks.front()) / interval;
  EXPECT_NEAR(static_cast<double>(ticks.size() - 1), intervals, intervals * 0.02);
}

INSTANTIATE_TEST_SUITE_P(Speeds, SaverTicks, ::testing::Values(20, 200),
                         [](const ::testing::TestParamInfo<int>& param_info) {
                           return "Every" + std::to_string(param_info.param) + "ms";
                         });

// Whether the pointer shows any pixel, as the server draws it now.
bool pointer_visible(Display* display) {
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (image == nullptr) return true;
  bool visible = false;
  for (int i = 0; i < image->width * image->height; ++i) {
    visible = visible || (image->pixels[i] >> 24) != 0;
  }
  XFree(image);
  return visible;
}

enum class Trigger { key, click, move, terminate };

struct EndCase {
  const char* name;
  Trigger trigger;
  int mouse_mode;
  bool ends;
};

class SaverEnds : public X11Test, public ::testing::WithParamInterface<EndCase> {};

TEST_P(SaverEnds, OnTheRightInputAndLeavesThePointerFree) {
  const EndCase& c = GetParam();
  write_settings(config_home(), options(c.mouse_mode, "20", 0));
  auto saver = start_nagiroo({"/s"});
  EXPECT_TRUE(pointer_visible(display()));
  ASSERT_TRUE(wait_for_saver_window());
  EXPECT_FALSE(input_is_free());
  EXPECT_TRUE(wait_until([&] { return !pointer_visible(display()); })) << "the pointer shows";
  x11::RootPointerPosition at = x11::pointer_position(display());
  EXPECT_EQ(at.x, 275);
  EXPECT_EQ(at.y, 275);

  switch (c.trigger) {
    case Trigger::key:
      xdotool(display_name(), {"key", "a"});
      break;
    case Trigger::click:
      xdotool(display_name(), {"click", "1"});
      break;
    case Trigger::move:
      // Far outside the square the pointer is kept in: it stops at the square's corner.
      xdotool(display_name(), {"mousemove", "10", "10"});
      break;
    case Trigger::terminate:
      saver->send_signal(SIGTERM);
      break;
  }
  if (c.ends) {
    // A signal ends it by that signal; the user's ways out with exit 0.
    EXPECT_EQ(saver->wait_for_exit(), c.trigger == Trigger::terminate ? 128 + SIGTERM : 0);
  } else {
    EXPECT_FALSE(saver->wait_for_exit(1000ms).has_value()) << "ended on " << c.name;
    EXPECT_TRUE(wait_until([&] {
      at = x11::pointer_position(display());
      return at.x == 250 && at.y == 250;
    })) << "the pointer left its square, to "
        << at.x << ", " << at.y;
    xdotool(display_name(), {"key", "a"});
    EXPECT_EQ(saver->wait_for_exit(), 0);
  }
  EXPECT_TRUE(input_is_free());
  EXPECT_FALSE(find_window(display(), "SAVER Screen"));
  EXPECT_TRUE(pointer_visible(display())) << "the pointer stayed hidden";
}

INSTANTIATE_TEST_SUITE_P(Inputs, SaverEnds,
                         ::testing::Values(EndCase{"key", Trigger::key, 1, true},
                                           EndCase{"click", Trigger::click, 1, true},
                                           EndCase{"move_in_mode_0", Trigger::move, 0, true},
                                           EndCase{"move_in_mode_1", Trigger::move, 1, false},
                                           EndCase{"terminate", Trigger::terminate, 0, true}),
                         [](const ::testing::TestParamInfo<EndCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// The input-only window the pointer is kept in: a child of the root over the pointer's square.
std::optional<Window> confinement_window(Display* display) {
  Window root = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  std::optional<Window> found;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
    return found;
  }
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
        attributes.c_class == InputOnly && attributes.x == 250 && attributes.y == 250 &&
        attributes.width == 50 && attributes.height == 50) {
      found = children[i];
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

// Another client can end the pointer's confinement by unmapping the window it is kept in; from
// then on no motion need reach the saver, and a move must still end it in mouse mode 0.
TEST_F(X11Test, MoveEndsTheSaverAfterAnotherClientUnmappedThePointersSquare) {
  write_settings(config_home(), options(0, "20", 0));
  auto saver = start_nagiroo({"/s"});
  ASSERT_TRUE(wait_for_saver_window());
  ASSERT_TRUE(wait_until([&] { return !input_is_free(); }));
  const auto square = confinement_window(display());
  ASSERT_TRUE(square.has_value()) << "no input-only window over the pointer's square";
  XUnmapWindow(display(), *square);
  XSync(display(), False);
  EXPECT_FALSE(saver->wait_for_exit(500ms).has_value()) << "ended on the unmap alone";
  xdotool(display_name(), {"mousemove", "10", "10"});
  EXPECT_EQ(saver->wait_for_exit(), 0);
  EXPECT_TRUE(input_is_free());
}

TEST_F(X11Test, ASecondStartWhileTheSaverRunsEndsAtOnce) {
  write_settings(config_home(), options(1, "20", 0));
  auto first = start_nagiroo({"/s"});
  ASSERT_TRUE(wait_for_saver_window());
  for (const char* arguments : {"/s", "/c", "/p"}) {
    auto second = start_nagiroo({arguments});
    EXPECT_EQ(second->wait_for_exit(5000ms), 0) << arguments;
  }
  EXPECT_TRUE(first->running());
  xdotool(display_name(), {"key", "a"});
  EXPECT_EQ(first->wait_for_exit(), 0);
}

TEST_F(X11Test, PasswordSwitchAndUnknownSwitchesEndWithoutAWindow) {
  for (const char* arguments : {"/a", "/a 1234", "/x", "s"}) {
    auto run = start_nagiroo({arguments});
    EXPECT_EQ(run->wait_for_exit(5000ms), 0) << arguments;
  }
  EXPECT_FALSE(find_window(display(), "SAVER Screen"));
  EXPECT_FALSE(std::filesystem::exists(settings_file(config_home())));
}

}  // namespace
}  // namespace nagiroo::x11test
