// How nagiroo starts on X11 when the display is not the plain one it expects: other programs'
// windows with its titles, several starts at the same moment, window ids as xwininfo prints
// them, the root window as the preview's host, screens smaller than the pointer's square, and
// a display of two X screens.
// gtest first: Xlib defines None and Bool as macros.
#include "x11_fixture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace nagiroo::x11test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Top-level windows with this title, mapped or not.
int windows_titled(Display* display, const std::string& title) {
  Window root = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned count = 0;
  int found = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
    return 0;
  }
  for (unsigned i = 0; i < count; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
      if (title == name) ++found;
      XFree(name);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

// Waits until all but one of `starts` have ended by themselves.
::testing::AssertionResult all_but_one_end(std::vector<std::unique_ptr<Process>>& starts) {
  std::size_t ended = 0;
  const bool done = wait_until(
      [&] {
        ended = 0;
        for (auto& p : starts) ended += p->running() ? 0U : 1U;
        return ended + 1 == starts.size();
      },
      5000ms);
  if (done) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << starts.size() - ended << " still running";
}

std::string hex_id(Window window) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", window);
  return text;
}

// ---- Other programs' windows with our titles ----

struct ForeignTitle {
  const char* name;
  const char* title;      // of the other program's window
  const char* mode;       // "/s", "/c" or "/p"
  const char* our_title;  // of the window nagiroo opens, or nullptr for the preview
};

class ForeignWindow : public X11Test, public ::testing::WithParamInterface<ForeignTitle> {};

// A file manager on a folder named Nagiroo, or any program's window so titled, is not a copy
// of this program: every start goes on.
TEST_P(ForeignWindow, NeverStopsAStart) {
  const ForeignTitle& c = GetParam();
  const Window other = make_window(display(), 400, 300, 100, 80);
  XStoreName(display(), other, c.title);
  XSync(display(), False);
  std::vector<std::string> arguments{c.mode};
  Window host = None;
  if (std::string(c.mode) == "/p") {
    host = make_window(display(), 20, 20, 152, 112);
    arguments.push_back(std::to_string(host));
  }
  auto started = start_nagiroo(arguments);
  if (host != None) {
    EXPECT_TRUE(wait_until([&] { return child_count(display(), host) > 0; }))
        << "the preview did not show";
  } else {
    EXPECT_TRUE(wait_until([&] {
      return windows_titled(display(), c.our_title) ==
             (std::string(c.title) == c.our_title ? 2 : 1);
    })) << "no window of its own";
  }
  EXPECT_TRUE(started->running()) << "ended at once";
  started->send_signal(SIGTERM);
  EXPECT_TRUE(started->wait_for_exit(3000ms));
}

INSTANTIATE_TEST_SUITE_P(
    Titles, ForeignWindow,
    ::testing::Values(ForeignTitle{"nagiroo_saver", "Nagiroo", "/s", "SAVER Screen"},
                      ForeignTitle{"nagiroo_dialog", "Nagiroo", "/c", "Nagiroo"},
                      ForeignTitle{"nagiroo_preview", "Nagiroo", "/p", nullptr},
                      ForeignTitle{"saver_screen_saver", "SAVER Screen", "/s", "SAVER Screen"},
                      ForeignTitle{"saver_screen_dialog", "SAVER Screen", "/c", "Nagiroo"},
                      ForeignTitle{"saver_screen_preview", "SAVER Screen", "/p", nullptr}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

// ---- Starts at the same moment ----

using RacingStarts = X11Test;

// Four starts at once, six rounds: one saver each time, whose key ends it; the others end at
// once without a window.
TEST_F(RacingStarts, FourSaversAtOnceGiveExactlyOne) {
  for (int round = 0; round < 6; ++round) {
    std::vector<std::unique_ptr<Process>> starts;
    for (int j = 0; j < 4; ++j) starts.push_back(start_nagiroo({"/s"}));
    ASSERT_TRUE(wait_for_saver_window()) << "round " << round;
    // The ones that lost end by themselves, at once.
    ASSERT_TRUE(all_but_one_end(starts)) << "round " << round;
    std::this_thread::sleep_for(300ms);  // a late second window would show by now
    EXPECT_EQ(windows_titled(display(), "SAVER Screen"), 1) << "round " << round;
    xdotool(display_name(), {"key", "a"});
    for (auto& p : starts) EXPECT_EQ(p->wait_for_exit(5000ms), 0) << "round " << round;
    EXPECT_TRUE(wait_until([&] { return windows_titled(display(), "SAVER Screen") == 0; }));
  }
}

// Savers and dialogs racing each other: of the two kinds, one window in all.
TEST_F(RacingStarts, SaversAndDialogsAtOnceGiveOneWindow) {
  for (int round = 0; round < 4; ++round) {
    std::vector<std::unique_ptr<Process>> starts;
    for (const char* mode : {"/s", "/c", "/s", "/c"}) starts.push_back(start_nagiroo({mode}));
    ASSERT_TRUE(all_but_one_end(starts)) << "round " << round;
    ASSERT_TRUE(wait_until([&] {
      return windows_titled(display(), "SAVER Screen") + windows_titled(display(), "Nagiroo") == 1;
    })) << "round "
        << round;
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(windows_titled(display(), "SAVER Screen") + windows_titled(display(), "Nagiroo"), 1)
        << "round " << round;
    for (auto& p : starts) p->send_signal(SIGTERM);
    for (auto& p : starts) EXPECT_TRUE(p->wait_for_exit(5000ms)) << "round " << round;
  }
}

// A start after the saver ended (its claim went with its connection) runs again; one while a
// preview shows is not stopped by it.
TEST_F(RacingStarts, TheClaimGoesWithTheProcessAndThePreviewHoldsNone) {
  auto first = start_nagiroo({"/s"});
  ASSERT_TRUE(wait_for_saver_window());
  first->send_signal(SIGKILL);
  ASSERT_TRUE(first->wait_for_exit(3000ms));
  EXPECT_TRUE(wait_until([&] { return windows_titled(display(), "SAVER Screen") == 0; }));
  auto second = start_nagiroo({"/s"});
  EXPECT_TRUE(wait_for_saver_window()) << "a killed saver still holds the claim";
  second->send_signal(SIGTERM);
  ASSERT_TRUE(second->wait_for_exit(3000ms));

  const Window host = make_window(display(), 20, 20, 152, 112);
  auto preview = start_nagiroo({"/p", std::to_string(host)});
  ASSERT_TRUE(wait_until([&] { return child_count(display(), host) > 0; }));
  auto saver = start_nagiroo({"/s"});
  EXPECT_TRUE(wait_for_saver_window()) << "the preview stopped the saver";
  // While the saver runs, a new preview ends at once (it is another copy's).
  auto another = start_nagiroo({"/p", std::to_string(host)});
  EXPECT_EQ(another->wait_for_exit(3000ms), 0);
  saver->send_signal(SIGTERM);
  preview->send_signal(SIGTERM);
  EXPECT_TRUE(saver->wait_for_exit(3000ms));
  EXPECT_TRUE(preview->wait_for_exit(3000ms));
}

// ---- The preview's window as the user writes it ----

class PreviewWindowId : public X11Test {
 protected:
  // nagiroo /p with its standard error kept, in English (the C locale).
  std::unique_ptr<Process> start_preview(const std::string& id) {
    errors_ = scratch() / "preview.err";
    return std::make_unique<Process>(
        std::vector<std::string>{"sh", "-c", "exec \"$0\" /p \"$1\" 2>\"$2\"", NAGIROO_X11_BINARY,
                                 id, errors_.string()},
        Process::Environment{{"DISPLAY", display_name()},
                             {"XDG_CONFIG_HOME", config_home().string()},
                             {"HOME", scratch().string()},
                             {"XSCREENSAVER_WINDOW", std::nullopt},
                             {"LC_ALL", "C"}});
  }
  std::string errors() const { return read_text(errors_); }

  fs::path errors_;
};

TEST_F(PreviewWindowId, HexIdsAsXwininfoPrintsThemShowThePreview) {
  const Window host = make_window(display(), 20, 20, 152, 112);
  for (std::string id : {hex_id(host), "0X" + hex_id(host).substr(2)}) {
    SCOPED_TRACE(id);
    auto preview = start_preview(id);
    EXPECT_TRUE(wait_until([&] { return child_count(display(), host) > 0; }));
    EXPECT_TRUE(preview->running());
    preview->send_signal(SIGTERM);
    EXPECT_TRUE(preview->wait_for_exit(3000ms));
    EXPECT_TRUE(wait_until([&] { return child_count(display(), host) == 0; }));
  }
}

// A window that is not there, or the root window: a message that names the id as given, exit 1
// within a second, no window.
TEST_F(PreviewWindowId, AnIdThatNamesNoUsableWindowIsNamedAsGiven) {
  const struct {
    const char* id;
    const char* says;
  } cases[] = {
      {"0x1fffff0", "no such window"}, {"0xffffffffff", "no such window"},
      {"33554416", "no such window"},  {"root", "root window"},  // stands for the root's id, in hex
      {"root-decimal", "root window"},
  };
  for (const auto& c : cases) {
    std::string id = c.id;
    if (id == "root") id = hex_id(DefaultRootWindow(display()));
    if (id == "root-decimal") id = std::to_string(DefaultRootWindow(display()));
    SCOPED_TRACE(id);
    auto preview = start_preview(id);
    EXPECT_EQ(preview->wait_for_exit(1000ms), 1);
    EXPECT_NE(errors().find("/p " + id + ":"), std::string::npos) << errors();
    EXPECT_NE(errors().find(c.says), std::string::npos) << errors();
    EXPECT_EQ(windows_titled(display(), "SAVER Screen"), 0);
  }
}

// ---- Screens smaller than the pointer's square ----

class TinyScreen : public X11Test {
 protected:
  TinyScreen() : X11Test(200, 150) {}
};

// The square moves inside the screen: the pointer is held there at once, and nothing else can
// take it while the saver runs.
TEST_F(TinyScreen, ThePointerIsHeldInsideTheScreen) {
  const auto start = std::chrono::steady_clock::now();
  auto saver = start_nagiroo({"/s"});
  ASSERT_TRUE(wait_for_saver_window());
  EXPECT_TRUE(wait_until([&] { return !input_is_free(); }, 2000ms)) << "the pointer is free";
  RecordProperty("ms_to_hold_the_pointer",
                 static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - start)
                                      .count()));
  // Pushed far right and down, the pointer stays in the square at (150, 100)-(200, 150).
  xdotool(display_name(), {"mousemove", "10", "10"});
  Window root = None;
  Window child = None;
  int x = 0, y = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  ASSERT_TRUE(wait_until(
      [&] {
        XQueryPointer(display(), DefaultRootWindow(display()), &root, &child, &x, &y, &wx, &wy,
                      &mask);
        return x >= 150 && x < 200 && y >= 100 && y < 150;
      },
      2000ms))
      << "pointer at " << x << "," << y;
  xdotool(display_name(), {"key", "a"});
  EXPECT_EQ(saver->wait_for_exit(5000ms), 0);
  EXPECT_TRUE(input_is_free());
}

// ---- A display of two X screens ----

class TwoScreens : public X11Test {
 protected:
  TwoScreens() : X11Test(640, 480, {"320x240"}) {}
};

std::vector<std::uint32_t> distinct_pixels(Display* display, int screen) {
  const Window root = RootWindow(display, screen);
  XImage* image =
      XGetImage(display, root, 0, 0, static_cast<unsigned>(DisplayWidth(display, screen)),
                static_cast<unsigned>(DisplayHeight(display, screen)), AllPlanes, ZPixmap);
  std::vector<std::uint32_t> seen;
  if (image == nullptr) return seen;
  for (int y = 0; y < image->height; y += 7) {
    for (int x = 0; x < image->width; x += 7) {
      const auto pixel = static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
      if (std::find(seen.begin(), seen.end(), pixel) == seen.end()) seen.push_back(pixel);
    }
  }
  XDestroyImage(image);
  return seen;
}

// The saver covers every screen: the bear on the first, black on the second; both come back
// when it ends.
TEST_F(TwoScreens, TheSaverCoversEveryScreen) {
  ASSERT_EQ(ScreenCount(display()), 2);
  const Window second_root = RootWindow(display(), 1);
  XSetWindowBackground(display(), second_root, 0x3366CC);
  XClearWindow(display(), second_root);
  XSync(display(), False);
  ASSERT_EQ(distinct_pixels(display(), 1), std::vector<std::uint32_t>{0x3366CC});

  auto saver = start_nagiroo({"/s"});
  ASSERT_TRUE(wait_for_saver_window());
  EXPECT_TRUE(wait_until(
      [&] { return distinct_pixels(display(), 1) == std::vector<std::uint32_t>{0x000000}; },
      5000ms))
      << "the second screen is not covered";
  xdotool(display_name(), {"key", "a"});
  EXPECT_EQ(saver->wait_for_exit(5000ms), 0);
  EXPECT_TRUE(wait_until(
      [&] { return distinct_pixels(display(), 1) == std::vector<std::uint32_t>{0x3366CC}; },
      5000ms))
      << "the second screen stays covered";
  EXPECT_TRUE(input_is_free());
}

}  // namespace
}  // namespace nagiroo::x11test
