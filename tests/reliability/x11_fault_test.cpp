// The X11 front end under faults: bad preview windows, the host window or the X server going
// away, every way out of the full-screen saver, and a settings store that refuses to save.
// gtest first: Xlib defines None and Bool as macros.
#include "x11_fixture.h"

#include <X11/Xlib.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "settings_dialog/dialog_controls.h"

namespace nagiroo::x11test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Ended by itself, not by a signal that leaves a core (SIGSEGV, SIGABRT, SIGBUS, ...).
::testing::AssertionResult ended_cleanly(std::optional<int> code) {
  if (!code) return ::testing::AssertionFailure() << "still running";
  if (*code == 128 + SIGSEGV || *code == 128 + SIGABRT || *code == 128 + SIGBUS ||
      *code == 128 + SIGFPE || *code == 128 + SIGILL || *code == 128 + SIGTRAP)
    return ::testing::AssertionFailure() << "ended by signal " << *code - 128;
  return ::testing::AssertionSuccess() << "exit " << *code;
}

Process::Environment environment_for(const std::string& display, const fs::path& scratch) {
  return {{"DISPLAY", display},
          {"XDG_CONFIG_HOME", (scratch / "config").string()},
          {"HOME", scratch.string()},
          {"NAGIROO_SEED", kSeed},
          {"XSCREENSAVER_WINDOW", std::nullopt}};
}

unsigned child_count(Display* display, Window window) {
  Window root = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned count = 0;
  XQueryTree(display, window, &root, &parent, &children, &count);
  if (children != nullptr) XFree(children);
  return count;
}

// ---- The preview with a window that is not there ----

class BadPreviewWindow : public X11Test, public ::testing::WithParamInterface<const char*> {};

TEST_P(BadPreviewWindow, EndsWithinASecond) {
  auto preview = start_nagiroo({"/p", GetParam()});
  EXPECT_TRUE(ended_cleanly(preview->wait_for_exit(1000ms))) << "/p " << GetParam();
  EXPECT_FALSE(find_window(display(), "SAVER Screen"));
}

INSTANTIATE_TEST_SUITE_P(Ids, BadPreviewWindow,
                         ::testing::Values("0", "99999999999999999999", "4294967297", "-1",
                                           "2147483647", "abc", ""));

TEST_F(X11Test, PreviewOfAWindowThatIsGoneEndsWithinASecond) {
  const Window gone = make_window(display(), 10, 10, 152, 112);
  XDestroyWindow(display(), gone);
  XSync(display(), False);
  auto preview = start_nagiroo({"/p", std::to_string(gone)});
  EXPECT_TRUE(ended_cleanly(preview->wait_for_exit(1000ms)));
}

// The preview lives as long as its host window: destroying the host ends it, every time.
TEST_F(X11Test, HostWindowDestroyedDuringThePreviewEndsItWithinASecond) {
  for (int round = 0; round < 5; ++round) {
    const Window host = make_window(display(), 20, 20, 152, 112);
    auto preview = start_nagiroo({"/p", std::to_string(host)});
    // Wait for the preview's window inside the host.
    ASSERT_TRUE(wait_until([&] { return child_count(display(), host) > 0; })) << "round " << round;
    XDestroyWindow(display(), host);
    XSync(display(), False);
    EXPECT_TRUE(ended_cleanly(preview->wait_for_exit(1000ms))) << "round " << round;
  }
}

// An XScreenSaver host window that is not there: the saver runs full screen instead.
class BadHostEnvironment : public X11Test, public ::testing::WithParamInterface<const char*> {};

TEST_P(BadHostEnvironment, RunsFullScreen) {
  auto saver = start_nagiroo({"/s"}, {{"XSCREENSAVER_WINDOW", std::string(GetParam())}});
  EXPECT_TRUE(wait_for_saver_window()) << "XSCREENSAVER_WINDOW=" << GetParam();
  std::this_thread::sleep_for(200ms);
  xdotool(display_name(), {"click", "1"});
  EXPECT_EQ(saver->wait_for_exit(2000ms), 0) << "XSCREENSAVER_WINDOW=" << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Values, BadHostEnvironment,
                         ::testing::Values("0x123456", "garbage", "99999999999999999999", "-1",
                                           "0"));

// Under XScreenSaver the saver draws into the daemon's window; that window going away ends it.
TEST_F(X11Test, HostedSaverEndsWhenItsWindowIsDestroyed) {
  for (int round = 0; round < 3; ++round) {
    const Window host = make_window(display(), 0, 0, 640, 480);
    auto saver = start_nagiroo({"/s"}, {{"XSCREENSAVER_WINDOW", std::to_string(host)}});
    std::this_thread::sleep_for(700ms);
    ASSERT_TRUE(saver->running()) << "round " << round;
    XDestroyWindow(display(), host);
    XSync(display(), False);
    EXPECT_TRUE(ended_cleanly(saver->wait_for_exit(1000ms))) << "round " << round;
  }
}

// ---- The X server going away ----

class ServerGone : public ::testing::TestWithParam<const char*> {};

TEST_P(ServerGone, EndsWithoutACoreDump) {
  ScratchFolder scratch;
  std::optional<Xvfb> server(std::in_place, 320, 240);
  const std::string name = server->name();
  std::vector<std::string> argv{NAGIROO_X11_BINARY, GetParam()};
  Window host = None;
  if (std::string(GetParam()) == "/p") {
    host = make_window(server->display(), 0, 0, 152, 112);
    argv.push_back(std::to_string(host));
  }
  Process saver(argv, environment_for(name, scratch.path()));
  ASSERT_TRUE(wait_until([&] {
    if (host != None) return child_count(server->display(), host) > 0;
    return find_window(server->display(), "SAVER Screen").has_value() ||
           find_window(server->display(), "Nagiroo").has_value();
  })) << "nothing showed";
  std::this_thread::sleep_for(200ms);
  server.reset();  // the X server ends
  EXPECT_TRUE(ended_cleanly(saver.wait_for_exit(3000ms))) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Modes, ServerGone, ::testing::Values("/s", "/p", "/c"),
                         [](const auto& test_case) {
                           return std::string(test_case.param).substr(1);
                         });

// ---- Every way out of the full-screen saver frees the pointer and the keyboard ----

struct WayOut {
  const char* name;
  std::function<void(X11Test&, Process&, Window)> act;
};

class SaverWayOut : public X11Test, public ::testing::WithParamInterface<WayOut> {
 public:
  // The public face of the fixture for the table below.
  using X11Test::display;
  using X11Test::display_name;
};

std::vector<WayOut> ways_out() {
  const auto signal = [](int number) {
    return [number](X11Test&, Process& saver, Window) { saver.send_signal(number); };
  };
  const auto tool = [](std::vector<std::string> arguments) {
    return [arguments](X11Test& test, Process&, Window) {
      xdotool(static_cast<SaverWayOut&>(test).display_name(), arguments);
    };
  };
  return {
      {"click", tool({"click", "1"})},
      {"key", tool({"key", "space"})},
      {"mouse_move", tool({"mousemove", "10", "10"})},
      {"sigterm", signal(SIGTERM)},
      {"sigint", signal(SIGINT)},
      {"sighup", signal(SIGHUP)},
      {"sigkill", signal(SIGKILL)},
      {"window_destroyed_by_another_client",
       [](X11Test& test, Process&, Window window) {
         Display* d = static_cast<SaverWayOut&>(test).display();
         XDestroyWindow(d, window);
         XSync(d, False);
       }},
      {"connection_killed_by_another_client",
       [](X11Test& test, Process&, Window window) {
         Display* d = static_cast<SaverWayOut&>(test).display();
         XKillClient(d, window);
         XSync(d, False);
       }},
  };
}

TEST_P(SaverWayOut, ReleasesThePointerAndTheKeyboard) {
  auto saver = start_nagiroo({"/s"});
  const std::optional<Window> window = wait_for_saver_window();
  ASSERT_TRUE(window);
  ASSERT_TRUE(wait_until([&] { return !input_is_free(); })) << "the saver took no grab";
  std::this_thread::sleep_for(200ms);

  GetParam().act(*this, *saver, *window);
  EXPECT_TRUE(ended_cleanly(saver->wait_for_exit(2000ms)));
  EXPECT_TRUE(input_is_free());
  // Nothing holds the pointer in the cage any more: it goes where it is sent.
  XWarpPointer(display(), None, DefaultRootWindow(display()), 0, 0, 0, 0, 600, 440);
  XSync(display(), False);
  Window root = None;
  Window child = None;
  int x = 0;
  int y = 0;
  int wx = 0;
  int wy = 0;
  unsigned mask = 0;
  XQueryPointer(display(), DefaultRootWindow(display()), &root, &child, &x, &y, &wx, &wy, &mask);
  EXPECT_EQ(x, 600);
  EXPECT_EQ(y, 440);
}

INSTANTIATE_TEST_SUITE_P(Ways, SaverWayOut, ::testing::ValuesIn(ways_out()),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

// A screen wider than the scene record's 16 bits can hold: the saver cannot run, says so in
// one line and ends with an error, holding neither pointer nor keyboard.
TEST(WideScreen, SaverEndsWithAnErrorAndHoldsNothing) {
  ScratchFolder scratch;
  // Without RandR the screen is the one monitor (RandR reports at most 32767 pixels).
  Xvfb server(33000, 16, {"-extension", "RANDR"});
  const fs::path errors = scratch.path() / "stderr.txt";
  std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$0\" /s 2>\"$1\"", NAGIROO_X11_BINARY,
                                errors.string()};
  Process saver(argv, environment_for(server.name(), scratch.path()));
  EXPECT_EQ(saver.wait_for_exit(5000ms), 1);
  const std::string said = read_text(errors);
  EXPECT_NE(said.find("16 bits"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(XGrabPointer(server.display(), server.root(), False, ButtonPressMask, GrabModeAsync,
                         GrabModeAsync, None, None, CurrentTime),
            GrabSuccess);
  XUngrabPointer(server.display(), CurrentTime);
  XSync(server.display(), False);
}

// ---- Settings that are broken, and a store that refuses to save ----

TEST_F(X11Test, GarbageSettingsRunTheSaverSilently) {
  write_settings(config_home(),
                 std::string("\xff\xfe[Option]\nmouse mode=\x01\ntiko speed=99999\nkage mode", 48));
  const fs::path errors = scratch() / "stderr.txt";
  std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$0\" /s 2>\"$1\"", NAGIROO_X11_BINARY,
                                errors.string()};
  Process saver(argv, environment_for(display_name(), scratch()));
  ASSERT_TRUE(wait_for_saver_window());
  std::this_thread::sleep_for(300ms);
  xdotool(display_name(), {"click", "1"});
  EXPECT_EQ(saver.wait_for_exit(2000ms), 0);
  EXPECT_EQ(read_text(errors), "");
}

constexpr int kTwipsPerPixel = 15;

const std::string kStored = "[Option]\nmouse mode=0\ntiko speed=25\nkage mode=0\n";

// The dialog opened under strace with a fault injected into every save.
class DialogSaveFault : public X11Test, public ::testing::WithParamInterface<const char*> {
 protected:
  void click(DialogControl id, int dx, int dy) {
    const DialogPosition at = dialog_position(dialog_control(id));
    const int x = origin_.first + at.left / kTwipsPerPixel + dx;
    const int y = origin_.second + at.top / kTwipsPerPixel + dy;
    xdotool(display_name(), {"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
  }
  std::pair<int, int> origin_;
};

TEST_P(DialogSaveFault, OkLeavesTheOldFileWhole) {
  write_settings(config_home(), kStored);
  std::vector<std::string> argv{
      "strace",           "-f", "-o", "/dev/null", std::string("-einject=") + GetParam(),
      NAGIROO_X11_BINARY, "/c"};
  Process dialog(argv, environment_for(display_name(), scratch()));
  std::optional<Window> window;
  ASSERT_TRUE(wait_until(
      [&] {
        window = find_window(display(), "Nagiroo");
        return window && viewable(display(), *window);
      },
      10000ms));
  origin_ = window_origin(display(), *window);
  std::this_thread::sleep_for(500ms);
  click(DialogControl::ignore_mouse_check, 6, 8);  // something to save
  click(DialogControl::ok_button, 20, 10);         // OK
  EXPECT_TRUE(ended_cleanly(dialog.wait_for_exit(5000ms)));
  EXPECT_EQ(read_text(settings_file(config_home())), kStored);
}

INSTANTIATE_TEST_SUITE_P(Faults, DialogSaveFault,
                         ::testing::Values("rename:error=EROFS", "write:error=ENOSPC:when=1+",
                                           "fsync:error=EIO", "rename:signal=SIGKILL"),
                         [](const auto& test_case) {
                           std::string name = test_case.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
}  // namespace nagiroo::x11test
