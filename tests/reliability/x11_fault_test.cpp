// The X11 front end under faults: bad preview windows, the host window or the X server going
// away, every way out of the full-screen saver, and a settings store that refuses to save.
// gtest first: Xlib defines None and Bool as macros.
#include "x11_fixture.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux_services/ini_settings_store.h"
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
  Process::Environment environment{{"DISPLAY", display},
                                   {"XDG_CONFIG_HOME", (scratch / "config").string()},
                                   {"HOME", scratch.string()},
                                   {"NAGIROO_SEED", kSeed},
                                   {"XSCREENSAVER_WINDOW", std::nullopt}};
  // English, whatever the test's own language: the messages are looked for by their words.
  for (const auto& [name, value] : in_language("C")) environment[name] = value;
  return environment;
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

// The server going away while the desktop helper runs (a hack in mode 1, a helper that hangs
// with a child): the run ends at once, not when the helper's 20 s are out, and the helper and
// its child go with it.
TEST(ServerGoneWhileTheHelperRuns, EndsAtOnceWithTheHelper) {
  ScratchFolder scratch;
  std::optional<Xvfb> server(std::in_place, 320, 240);
  const fs::path helper = write_hanging_helper(scratch.path() / "desktop-helper");
  const Window host = make_window(server->display(), 0, 0, 160, 120);
  const fs::path errors = scratch.path() / "stderr.txt";
  Process::Environment environment = environment_for(server->name(), scratch.path());
  environment["NAGIROO_GETIMAGE"] = helper.string();
  environment["NAGIROO_TEST_ERRORS"] = errors.string();
  Process hack({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>\"$NAGIROO_TEST_ERRORS\"",
                NAGIROO_X11_BINARY, "--window-id", std::to_string(host), "--mode", "1"},
               environment);
  ASSERT_TRUE(wait_for_helper_runs(helper, 1)) << "the helper did not start";
  const std::vector<pid_t> pids = helper_pids(helper);
  std::this_thread::sleep_for(300ms);
  server.reset();  // the X server ends
  EXPECT_TRUE(ended_cleanly(hack.wait_for_exit(2000ms))) << "the run waited for the helper";
  for (const pid_t pid : pids) {
    EXPECT_TRUE(wait_until([&] { return process_gone(pid); }, 1000ms)) << "left running: " << pid;
  }
  const std::string said = read_text(errors);
  EXPECT_EQ(said.find("desktop-helper"), std::string::npos) << said;
}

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
// The dialog on the screen, clicked where its controls are.
class DialogOnScreen : public X11Test {
 protected:
  // Waits until the dialog shows, and a moment for its first paint.
  bool wait_for_dialog() {
    std::optional<Window> window;
    if (!wait_until(
            [&] {
              window = find_window(display(), "Nagiroo");
              return window && viewable(display(), *window);
            },
            10000ms)) {
      return false;
    }
    origin_ = window_origin(display(), *window);
    std::this_thread::sleep_for(400ms);
    return true;
  }
  void click(DialogControl id, int dx, int dy) {
    const DialogPosition at = dialog_position(dialog_control(id));
    const int x = origin_.first + at.left / kTwipsPerPixel + dx;
    const int y = origin_.second + at.top / kTwipsPerPixel + dy;
    xdotool(display_name(), {"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
  }
  std::pair<int, int> origin_;
};

class DialogSaveFault : public DialogOnScreen, public ::testing::WithParamInterface<const char*> {};

// The message of a failed save: FLTK's alert over the dialog, titled so.
constexpr const char* kSaveFailedTitle = "Nagiroo: settings not saved";

// Waits for the message of a failed save, titled `title`, and closes it from the keyboard.
::testing::AssertionResult told_and_closed(Display* display, const std::string& display_name,
                                           const std::string& title = kSaveFailedTitle) {
  std::optional<Window> message;
  if (!wait_until(
          [&] {
            message = find_window(display, title);
            return message && viewable(display, *message);
          },
          5000ms)) {
    return ::testing::AssertionFailure() << "no message about the failed save";
  }
  // Without a window manager the keyboard goes where the pointer is.
  const auto [x, y] = window_origin(display, *message);
  xdotool(display_name,
          {"mousemove", std::to_string(x + 20), std::to_string(y + 20), "key", "Return"});
  if (!wait_until([&] { return !find_window(display, title); }, 3000ms)) {
    return ::testing::AssertionFailure() << "the message stays after Return";
  }
  return ::testing::AssertionSuccess();
}

// The save fails (or the process is killed in it): the old file stays whole; a failure is told
// in a message, after which the dialog is still open and CANCEL ends it.
TEST_P(DialogSaveFault, OkTellsTheFailureAndLeavesTheOldFileWhole) {
  write_settings(config_home(), kStored);
  std::vector<std::string> argv{
      "strace",           "-f", "-o", "/dev/null", std::string("-einject=") + GetParam(),
      NAGIROO_X11_BINARY, "/c"};
  Process dialog(argv, environment_for(display_name(), scratch()));
  ASSERT_TRUE(wait_for_dialog());
  click(DialogControl::ignore_mouse_check, 6, 8);  // something to save
  click(DialogControl::ok_button, 20, 10);         // OK
  if (std::string(GetParam()).find("SIGKILL") != std::string::npos) {
    EXPECT_TRUE(ended_cleanly(dialog.wait_for_exit(5000ms)));
  } else {
    EXPECT_TRUE(told_and_closed(display(), display_name()));
    EXPECT_TRUE(dialog.running()) << "the dialog closed after the failed save";
    click(DialogControl::cancel_button, 20, 10);
    EXPECT_EQ(dialog.wait_for_exit(5000ms), 0);
  }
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

// The message speaks the user's language: under German, its title is German.
TEST_F(DialogOnScreen, UnderGermanTheFailedSaveIsToldInGerman) {
  std::ofstream(scratch() / "not-a-folder") << "x";
  Process::Environment environment = environment_for(display_name(), scratch());
  environment["XDG_CONFIG_HOME"] = (scratch() / "not-a-folder").string();
  for (const auto& [name, value] : in_language("de_DE.UTF-8")) environment[name] = value;
  Process dialog({NAGIROO_X11_BINARY, "/c"}, environment);
  ASSERT_TRUE(wait_for_dialog());
  click(DialogControl::ignore_mouse_check, 6, 8);
  click(DialogControl::ok_button, 20, 10);
  EXPECT_TRUE(
      told_and_closed(display(), display_name(), "Nagiroo: Einstellungen nicht gespeichert"));
  click(DialogControl::cancel_button, 20, 10);
  EXPECT_EQ(dialog.wait_for_exit(5000ms), 0);
}

// Saves that cannot be made as the user set things up: the message tells it, the dialog stays,
// and once the cause is gone a second OK saves. A link whose target is missing but whose
// folder exists is no such case: the target is made.
struct RefusedPlace {
  const char* name;
  // Sets the place up; returns the settings file a successful save writes.
  std::function<fs::path(const fs::path& scratch, Process::Environment&)> prepare;
  std::function<void(const fs::path& scratch)> repair;  // nullptr: the first OK saves
  bool as_nobody = false;  // permissions count only for another user than root
};

class DialogSaveRefused : public DialogOnScreen,
                          public ::testing::WithParamInterface<RefusedPlace> {};

TEST_P(DialogSaveRefused, TellsItKeepsTheDialogAndSavesOnceItCan) {
  const RefusedPlace& c = GetParam();
  Process::Environment environment = environment_for(display_name(), scratch());
  const fs::path saved_file = c.prepare(scratch(), environment);
  std::vector<std::string> argv{NAGIROO_X11_BINARY, "/c"};
  if (c.as_nobody && geteuid() == 0) {
    chmod(scratch().c_str(), 0755);
    argv = {"setpriv",        "--reuid=65534",    "--regid=65534",
            "--clear-groups", NAGIROO_X11_BINARY, "/c"};
  }
  Process dialog(argv, environment);
  ASSERT_TRUE(wait_for_dialog());
  click(DialogControl::ignore_mouse_check, 6, 8);
  click(DialogControl::ok_button, 20, 10);
  if (c.repair) {
    EXPECT_TRUE(told_and_closed(display(), display_name()));
    EXPECT_TRUE(dialog.running()) << "the dialog closed after the failed save";
    c.repair(scratch());
    click(DialogControl::ok_button, 20, 10);
  }
  EXPECT_EQ(dialog.wait_for_exit(5000ms), 0);
  EXPECT_FALSE(find_window(display(), kSaveFailedTitle));
  EXPECT_EQ(linux_entry::ini_lookup(read_text(saved_file), "Option", "mouse mode"), "1");
}

INSTANTIATE_TEST_SUITE_P(
    Places, DialogSaveRefused,
    ::testing::Values(RefusedPlace{"config_home_is_a_file",
                                   [](const fs::path& scratch, Process::Environment& environment) {
                                     std::ofstream(scratch / "not-a-folder") << "x";
                                     environment["XDG_CONFIG_HOME"] =
                                         (scratch / "not-a-folder").string();
                                     return scratch / "not-a-folder" / "Mopeton" / "settings.ini";
                                   },
                                   [](const fs::path& scratch) {
                                     fs::remove(scratch / "not-a-folder");
                                     fs::create_directory(scratch / "not-a-folder");
                                     chmod((scratch / "not-a-folder").c_str(), 0777);
                                   }},
                      RefusedPlace{"read_only_folder",
                                   [](const fs::path& scratch, Process::Environment&) {
                                     fs::create_directories(scratch / "config" / "Mopeton");
                                     chmod((scratch / "config").c_str(), 0777);
                                     chmod((scratch / "config" / "Mopeton").c_str(), 0555);
                                     return scratch / "config" / "Mopeton" / "settings.ini";
                                   },
                                   [](const fs::path& scratch) {
                                     chmod((scratch / "config" / "Mopeton").c_str(), 0777);
                                   },
                                   true},
                      RefusedPlace{"link_into_a_missing_folder",
                                   [](const fs::path& scratch, Process::Environment&) {
                                     fs::create_directories(scratch / "config" / "Mopeton");
                                     chmod((scratch / "config" / "Mopeton").c_str(), 0777);
                                     fs::create_symlink(
                                         scratch / "elsewhere" / "mine.ini",
                                         scratch / "config" / "Mopeton" / "settings.ini");
                                     return scratch / "elsewhere" / "mine.ini";
                                   },
                                   [](const fs::path& scratch) {
                                     fs::create_directory(scratch / "elsewhere");
                                     chmod((scratch / "elsewhere").c_str(), 0777);
                                   }},
                      RefusedPlace{"link_to_a_missing_file",
                                   [](const fs::path& scratch, Process::Environment&) {
                                     fs::create_directories(scratch / "config" / "Mopeton");
                                     fs::create_directory(scratch / "elsewhere");
                                     chmod((scratch / "config" / "Mopeton").c_str(), 0777);
                                     chmod((scratch / "elsewhere").c_str(), 0777);
                                     fs::create_symlink(
                                         scratch / "elsewhere" / "mine.ini",
                                         scratch / "config" / "Mopeton" / "settings.ini");
                                     return scratch / "elsewhere" / "mine.ini";
                                   },
                                   nullptr}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

}  // namespace
}  // namespace nagiroo::x11test
