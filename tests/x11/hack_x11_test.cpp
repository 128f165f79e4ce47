// nagiroo as an XScreenSaver hack on a real X server: inside a window of the test's own
// (-window-id), in a window of its own (-window), the desktop picture through XScreenSaver's
// helper, and the command line's answers.
// gtest first: Xlib defines None and Bool as macros.
#include "x11_fixture.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "picture_files/picture_decoder.h"
#include "platform/headless/png_writer.h"

namespace nagiroo::x11test {
namespace {

// A speed so slow that no tick comes during a test: the screen keeps the first frame.
const std::string kFrozen = "[Option]\ntiko speed=30000\nmouse mode=0\n";
constexpr const char* kHelper = "/usr/libexec/xscreensaver/xscreensaver-getimage";

constexpr int kX = 50;
constexpr int kY = 60;
constexpr int kWidth = 200;
constexpr int kHeight = 150;

std::string hex(Window window) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", window);
  return text;
}

void write_picture(const std::filesystem::path& path, const Surface& picture) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  write_png(file, picture, path.string());
  std::fclose(file);
}

Surface crop(const Surface& picture, int x, int y, int width, int height) {
  Surface part(width, height);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      part.row(row)[column] = picture.row(y + row)[x + column];
    }
  }
  return part;
}

class Hack : public X11Test {
 public:
  Display* display_for() const { return display(); }
  // A key with the pointer inside the window (without a window manager the keyboard follows
  // the pointer).
  void type_into(Window window, const std::string& key) {
    const auto [x, y] = window_origin(display(), window);
    xdotool(display_name(),
            {"mousemove", std::to_string(x + 5), std::to_string(y + 5), "key", key});
  }

 protected:
  // Frame 0 of the animation at this size over `desktop` (black without one), as rendered.
  Surface frame_zero(int width, int height, int mode, const Surface* desktop = nullptr) {
    const auto picture = scratch() / "desktop-part.png";
    write_picture(picture, desktop != nullptr ? *desktop : Surface(width, height, kBlack));
    const auto folder = scratch() / ("frames-" + std::to_string(width) + "x" +
                                     std::to_string(height) + "-" + std::to_string(mode));
    render({"--size", std::to_string(width) + "x" + std::to_string(height), "--mode",
            std::to_string(mode), "--seed", kSeed, "--ticks", "0", "--desktop", picture.string(),
            "--png-dir", folder.string()});
    return read_picture_file((folder / "frame_000000.png").string());
  }

  // nagiroo with its standard error going into a file of the scratch folder.
  std::unique_ptr<Process> start_logged(const std::vector<std::string>& arguments,
                                        Process::Environment extra = {}) {
    std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>\"$NAGIROO_TEST_ERRORS\"",
                                  NAGIROO_X11_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    extra["NAGIROO_TEST_ERRORS"] = errors_file().string();
    return std::make_unique<Process>(argv, nagiroo_environment(extra));
  }
  std::filesystem::path errors_file() const { return scratch() / "stderr.txt"; }
};

class HackInAWindowOfTheTest : public Hack, public ::testing::WithParamInterface<bool> {};

TEST_P(HackInAWindowOfTheTest, AnimatesAtItsSizeStartsAgainWhenResizedAndEndsWithIt) {
  const bool hexadecimal = GetParam();
  write_settings(config_home(), kFrozen);
  const std::string settings_before = read_text(settings_file(config_home()));
  const Window host = make_window(display(), kX, kY, kWidth, kHeight);
  const std::string id = hexadecimal ? hex(host) : std::to_string(host);
  // As XScreenSaver's settings program starts a preview.
  auto hack = start_nagiroo({"--root", "--window-id", id});
  EXPECT_TRUE(screen_shows(frame_zero(kWidth, kHeight, 0), kX, kY)) << id;
  EXPECT_TRUE(input_is_free());
  // The window's owner decides when it ends: keys and clicks inside it end nothing.
  xdotool(display_name(), {"mousemove", std::to_string(kX + 20), std::to_string(kY + 20), "click",
                           "1", "key", "a"});
  EXPECT_FALSE(hack->wait_for_exit(300ms).has_value()) << "ended on a click or a key";

  XResizeWindow(display(), host, 300, 200);
  XSync(display(), False);
  EXPECT_TRUE(screen_shows(frame_zero(300, 200, 0), kX, kY)) << "after the resize";
  EXPECT_TRUE(hack->running());

  XDestroyWindow(display(), host);
  XSync(display(), False);
  EXPECT_EQ(hack->wait_for_exit(), 0);
  EXPECT_EQ(read_text(settings_file(config_home())), settings_before);
}

INSTANTIATE_TEST_SUITE_P(WindowIds, HackInAWindowOfTheTest, ::testing::Values(true, false),
                         [](const auto& id) { return id.param ? "Hexadecimal" : "Decimal"; });

TEST_F(Hack, AWindowIdThatNamesNoWindowEndsAtOnceWithAnError) {
  const Window gone = make_window(display(), 0, 0, 10, 10);
  XDestroyWindow(display(), gone);
  XSync(display(), False);
  auto hack = start_nagiroo({"--window-id", hex(gone)});
  EXPECT_EQ(hack->wait_for_exit(5000ms), 1);
}

// --root with XSCREENSAVER_WINDOW as a host sets it: a window id that names no window (a
// locker restarting the hack after its window went) ends at once with one line; a value that
// is no window id at all runs the saver full screen, which a click ends.
struct HostWindowValue {
  const char* name;
  enum class Id { as_written, gone_hexadecimal, gone_decimal } id;
  const char* value;  // for Id::as_written
  bool refused;
};

class HackWithHostWindowValue : public Hack,
                                public ::testing::WithParamInterface<HostWindowValue> {};

TEST_P(HackWithHostWindowValue, RefusesAnIdOfNoWindowAndRunsFullScreenOnJunk) {
  const HostWindowValue& c = GetParam();
  std::string value = c.value;
  if (c.id != HostWindowValue::Id::as_written) {
    const Window gone = make_window(display(), 0, 0, 10, 10);
    XDestroyWindow(display(), gone);
    XSync(display(), False);
    value = c.id == HostWindowValue::Id::gone_hexadecimal ? hex(gone) : std::to_string(gone);
  }
  auto hack = start_logged({"--root"}, {{"XSCREENSAVER_WINDOW", value}});
  if (c.refused) {
    EXPECT_EQ(hack->wait_for_exit(5000ms), 1) << value;
    const std::string errors = read_text(errors_file());
    EXPECT_TRUE(errors.starts_with("nagiroo: XSCREENSAVER_WINDOW=" + value + ": ")) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_FALSE(find_window(display(), "SAVER Screen"));
    EXPECT_TRUE(input_is_free());
    return;
  }
  ASSERT_TRUE(wait_for_saver_window()) << value;
  std::this_thread::sleep_for(200ms);
  xdotool(display_name(), {"click", "1"});
  EXPECT_EQ(hack->wait_for_exit(2000ms), 0) << value;
  EXPECT_EQ(read_text(errors_file()), "");
}

INSTANTIATE_TEST_SUITE_P(
    Values, HackWithHostWindowValue,
    ::testing::Values(
        HostWindowValue{"GoneHexadecimal", HostWindowValue::Id::gone_hexadecimal, "", true},
        HostWindowValue{"GoneDecimal", HostWindowValue::Id::gone_decimal, "", true},
        HostWindowValue{"NeverAWindow", HostWindowValue::Id::as_written, "0x123456", true},
        HostWindowValue{"Words", HostWindowValue::Id::as_written, "garbage", false},
        HostWindowValue{"Zero", HostWindowValue::Id::as_written, "0", false},
        HostWindowValue{"BeyondThirtyTwoBits", HostWindowValue::Id::as_written,
                        "99999999999999999999", false}),
    [](const auto& value) { return std::string(value.param.name); });

TEST_F(Hack, DesktopModesTakeThePictureFromXScreenSaversHelper) {
  if (!std::filesystem::exists(kHelper)) GTEST_SKIP() << kHelper << " is not installed";
  write_settings(config_home(), kFrozen);
  // What XScreenSaver's settings allow: the desktop, and no picture files.
  std::ofstream(scratch() / ".xscreensaver")
      << "grabDesktopImages: True\nchooseRandomImages: False\ngrabVideoFrames: False\n";
  const Surface desktop = test_desktop(640, 480);
  show_on_root(display(), desktop);
  const Surface under_the_window = crop(desktop, kX, kY, kWidth, kHeight);
  const Window host = make_window(display(), kX, kY, kWidth, kHeight);
  auto hack = start_nagiroo({"--window-id", hex(host), "--mode", "1"});
  EXPECT_TRUE(screen_shows(frame_zero(kWidth, kHeight, 1, &under_the_window), kX, kY));
  hack->send_signal(SIGTERM);
  EXPECT_EQ(hack->wait_for_exit(), 128 + SIGTERM);
}

TEST_F(Hack, WithoutTheHelperTheDesktopModesAreBlackAndSaySo) {
  write_settings(config_home(), kFrozen + "kage mode=0\n");
  show_on_root(display(), test_desktop(640, 480));
  const Window host = make_window(display(), kX, kY, kWidth, kHeight);
  // --mode 2 for this run, over the stored 0: only the desktop modes ask for a picture.
  auto hack = start_logged({"--window-id", hex(host), "--mode", "2"},
                           {{"NAGIROO_GETIMAGE", (scratch() / "no-such-helper").string()}});
  EXPECT_TRUE(screen_shows(frame_zero(kWidth, kHeight, 2), kX, kY));
  hack->send_signal(SIGTERM);
  EXPECT_EQ(hack->wait_for_exit(), 128 + SIGTERM);
  const std::string errors = read_text(errors_file());
  EXPECT_NE(errors.find("no-such-helper"), std::string::npos) << errors;
  EXPECT_NE(errors.find("black"), std::string::npos) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

// A helper that hangs, with a child of its own: a signal to the hack ends it at once, the
// helper's whole process group with it (a child that ignores SIGTERM too), and says so; the
// timeout stops the same group and the hack goes on over black. A helper that ends at once
// takes what it left running with it, silently.
struct HelperCase {
  const char* name;
  HelperKind kind;
  int signal;        // sent while the helper runs; 0: none
  const char* said;  // on standard error; "": nothing
};

class DesktopHelper : public Hack, public ::testing::WithParamInterface<HelperCase> {};

TEST_P(DesktopHelper, EndsWithWhatItStartedAndTheMessageSaysWhy) {
  const HelperCase& c = GetParam();
  write_settings(config_home(), kFrozen);
  const auto helper = write_hanging_helper(scratch() / "desktop-helper", c.kind);
  const Window host = make_window(display(), kX, kY, kWidth, kHeight);
  auto hack = start_logged({"--window-id", hex(host), "--mode", "1"},
                           {{"NAGIROO_GETIMAGE", helper.string()}});
  ASSERT_TRUE(wait_for_helper_runs(helper, 1)) << "the helper did not start";
  const std::vector<pid_t> pids = helper_pids(helper);
  if (c.signal != 0) {
    std::this_thread::sleep_for(300ms);
    hack->send_signal(c.signal);
    EXPECT_EQ(hack->wait_for_exit(3000ms), 128 + c.signal) << "did not end by the signal at once";
  } else {
    // Over black, once the helper ended or 20 s after it started.
    EXPECT_TRUE(screen_shows(frame_zero(kWidth, kHeight, 1), kX, kY, 30000ms));
    EXPECT_TRUE(hack->running());
  }
  for (const pid_t pid : pids) {
    EXPECT_TRUE(wait_until([&] { return process_gone(pid); }, 1000ms)) << "left running: " << pid;
  }
  if (c.signal == 0) {
    hack->send_signal(SIGTERM);
    EXPECT_EQ(hack->wait_for_exit(3000ms), 128 + SIGTERM);
  }
  const std::string errors = read_text(errors_file());
  if (std::string(c.said).empty()) {
    EXPECT_EQ(errors, "");
  } else {
    EXPECT_NE(errors.find(c.said), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Helpers, DesktopHelper,
    ::testing::Values(HelperCase{"hangs_sigterm", HelperKind::hangs, SIGTERM, "asked to end while"},
                      HelperCase{"hangs_sighup", HelperKind::hangs, SIGHUP, "asked to end while"},
                      HelperCase{"stubborn_child_sigterm", HelperKind::hangs_stubborn_child,
                                 SIGTERM, "asked to end while"},
                      HelperCase{"hangs_timeout", HelperKind::hangs, 0,
                                 "did not finish within 20 s and was stopped"},
                      HelperCase{"exits_leaving_a_child", HelperKind::exits_leaving_a_child, 0,
                                 ""}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

std::optional<Window> own_window(Display* display) {
  std::optional<Window> window;
  wait_until([&] {
    window = find_window(display, "nagiroo");
    return window && viewable(display, *window);
  });
  return window;
}

void ask_to_close(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
}

// A window too large for an X image (Xlib reaches its rows with an int: past 2 GiB of pixels
// it reads the wrong memory): a window of the test's, or its own resized once it shows or at
// once while it starts: one line, exit 1, no crash, whether the pixels are in shared memory or
// not.
struct HugeWindow {
  const char* name;
  enum class Place { window_id, own_resized_while_it_runs, own_resized_at_once } place;
  bool shared_memory;
};

class HackInAHugeWindow : public Hack, public ::testing::WithParamInterface<HugeWindow> {};

TEST_P(HackInAHugeWindow, EndsWithOneLineInsteadOfCrashing) {
  constexpr int kSide = 24000;  // an X window may be that large on a small screen
  const HugeWindow& c = GetParam();
  write_settings(config_home(), kFrozen);
  const Process::Environment memory{
      {"NAGIROO_NO_SHM", c.shared_memory ? std::nullopt : std::optional<std::string>("1")}};
  std::unique_ptr<Process> hack;
  if (c.place == HugeWindow::Place::window_id) {
    const Window host = make_window(display(), 0, 0, kSide, kSide);
    hack = start_logged({"--window-id", hex(host)}, memory);
  } else {
    hack = start_logged({"--window"}, memory);
    const auto window = own_window(display());
    ASSERT_TRUE(window.has_value()) << "no window titled nagiroo";
    if (c.place == HugeWindow::Place::own_resized_while_it_runs) {
      XWindowAttributes attributes{};
      XGetWindowAttributes(display(), *window, &attributes);
      const auto [x, y] = window_origin(display(), *window);
      ASSERT_TRUE(screen_shows(frame_zero(attributes.width, attributes.height, 0), x, y));
    }
    XResizeWindow(display(), *window, kSide, kSide);
    XSync(display(), False);
  }
  EXPECT_EQ(hack->wait_for_exit(10000ms), 1);
  const std::string errors = read_text(errors_file());
  EXPECT_NE(errors.find("24000 x 24000 pixels is too large"), std::string::npos) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Places, HackInAHugeWindow,
    ::testing::Values(
        HugeWindow{"WindowIdShared", HugeWindow::Place::window_id, true},
        HugeWindow{"WindowIdInTheClient", HugeWindow::Place::window_id, false},
        HugeWindow{"OwnWindowResizedShared", HugeWindow::Place::own_resized_while_it_runs, true},
        HugeWindow{"OwnWindowResizedInTheClient", HugeWindow::Place::own_resized_while_it_runs,
                   false},
        HugeWindow{"OwnWindowResizedAsItStarts", HugeWindow::Place::own_resized_at_once, true}),
    [](const auto& window) { return std::string(window.param.name); });

struct OwnWindowEnd {
  const char* name;
  std::vector<std::string> arguments;
  std::function<void(Hack&, Window)> end;
};

class HackInItsOwnWindow : public Hack, public ::testing::WithParamInterface<OwnWindowEnd> {};

TEST_P(HackInItsOwnWindow, AnimatesInAnOrdinaryWindowUntilClosed) {
  write_settings(config_home(), kFrozen);
  auto hack = start_nagiroo(GetParam().arguments);
  const auto window = own_window(display());
  ASSERT_TRUE(window.has_value()) << "no window titled nagiroo";
  XWindowAttributes attributes{};
  XGetWindowAttributes(display(), *window, &attributes);
  EXPECT_EQ(attributes.override_redirect, False) << "the window manager should manage it";
  const auto [x, y] = window_origin(display(), *window);
  EXPECT_TRUE(screen_shows(frame_zero(attributes.width, attributes.height, 0), x, y));
  EXPECT_TRUE(input_is_free());
  // A click or another key inside it ends nothing.
  xdotool(display_name(),
          {"mousemove", std::to_string(x + 20), std::to_string(y + 20), "click", "1", "key", "a"});
  EXPECT_FALSE(hack->wait_for_exit(300ms).has_value());
  GetParam().end(*this, *window);
  EXPECT_EQ(hack->wait_for_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, HackInItsOwnWindow,
    ::testing::Values(
        OwnWindowEnd{"CloseBox",
                     {"--window"},
                     [](Hack& test, Window window) { ask_to_close(test.display_for(), window); }},
        OwnWindowEnd{"Escape",
                     {"-window"},
                     [](Hack& test, Window window) { test.type_into(window, "Escape"); }},
        OwnWindowEnd{"Q",
                     {"--speed", "200"},
                     [](Hack& test, Window window) { test.type_into(window, "q"); }}),
    [](const auto& end) { return std::string(end.param.name); });

// A termination signal ends the run as it ends a program without a handler: after the
// clean-up the process is killed by that very signal, which XScreenSaver and shells report as
// such (an exit status 0 reads as "exited abnormally with status 0").
enum class Place { root, window_id, own_window, full_screen };

struct SignalCase {
  const char* name;
  Place place;
  int signal;
};

class HackEndsByTheSignal : public Hack, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(HackEndsByTheSignal, AfterCleaningUp) {
  const SignalCase& c = GetParam();
  write_settings(config_home(), kFrozen);
  const Window host = make_window(display(), kX, kY, kWidth, kHeight);
  std::unique_ptr<Process> run;
  switch (c.place) {
    case Place::root:
      run = start_nagiroo({"--root"}, {{"XSCREENSAVER_WINDOW", hex(host)}});
      ASSERT_TRUE(screen_shows(frame_zero(kWidth, kHeight, 0), kX, kY));
      break;
    case Place::window_id:
      run = start_nagiroo({"--window-id", hex(host)});
      ASSERT_TRUE(screen_shows(frame_zero(kWidth, kHeight, 0), kX, kY));
      break;
    case Place::own_window:
      run = start_nagiroo({"--window"});
      ASSERT_TRUE(own_window(display())) << "no window titled nagiroo";
      break;
    case Place::full_screen:
      run = start_nagiroo({"/s"});
      ASSERT_TRUE(wait_for_saver_window());
      break;
  }
  run->send_signal(c.signal);
  EXPECT_EQ(run->wait_for_exit(3000ms), 128 + c.signal);
  EXPECT_TRUE(input_is_free());
  EXPECT_FALSE(find_window(display(), "SAVER Screen"));
  EXPECT_FALSE(find_window(display(), "nagiroo"));
}

INSTANTIATE_TEST_SUITE_P(
    Places, HackEndsByTheSignal,
    ::testing::Values(SignalCase{"root_sigterm", Place::root, SIGTERM},
                      SignalCase{"window_id_sigterm", Place::window_id, SIGTERM},
                      SignalCase{"own_window_sigterm", Place::own_window, SIGTERM},
                      SignalCase{"full_screen_sigterm", Place::full_screen, SIGTERM},
                      SignalCase{"full_screen_sigint", Place::full_screen, SIGINT},
                      SignalCase{"root_sighup", Place::root, SIGHUP}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

struct CommandLineAnswer {
  const char* name;
  std::vector<std::string> arguments;
  int exit_code;
  const char* first_line;  // of standard error
};

class HackCommandLine : public Hack, public ::testing::WithParamInterface<CommandLineAnswer> {};

TEST_P(HackCommandLine, AnswersWithTheUsage) {
  const CommandLineAnswer& c = GetParam();
  auto run = start_logged(c.arguments);
  EXPECT_EQ(run->wait_for_exit(5000ms), c.exit_code);
  const std::string errors = read_text(errors_file());
  if (c.exit_code == 0) {
    EXPECT_EQ(errors, "");
  } else {
    EXPECT_TRUE(errors.starts_with(c.first_line)) << errors;
    EXPECT_NE(errors.find("usage: nagiroo"), std::string::npos) << errors;
  }
  EXPECT_FALSE(find_window(display(), "SAVER Screen"));
  EXPECT_FALSE(find_window(display(), "nagiroo"));
}

INSTANTIATE_TEST_SUITE_P(
    Options, HackCommandLine,
    ::testing::Values(
        CommandLineAnswer{"Help", {"--help"}, 0, ""},
        CommandLineAnswer{"Version", {"--version"}, 0, ""},
        CommandLineAnswer{"DashS", {"-s"}, 1, "nagiroo: unknown option '-s'\n"},
        CommandLineAnswer{"Unknown", {"--root", "--fps"}, 1, "nagiroo: unknown option '--fps'\n"},
        CommandLineAnswer{"SpeedOutOfRange",
                          {"--speed", "500"},
                          1,
                          "nagiroo: --speed takes 1 to 200, not '500'\n"},
        CommandLineAnswer{
            "BadWindowId", {"--window-id", "0xnope"}, 1, "nagiroo: --window-id takes a window id"},
        // The switches take no options: refused, not ignored while the saver runs.
        CommandLineAnswer{"SwitchThenABadOption",
                          {"/s", "--mode", "9"},
                          1,
                          "nagiroo: unexpected option '--mode' after the switch '/s'\n"},
        CommandLineAnswer{"SwitchThenAGoodOption",
                          {"/s", "--mode", "2"},
                          1,
                          "nagiroo: unexpected option '--mode' after the switch '/s'\n"},
        CommandLineAnswer{"PreviewThenAnOption",
                          {"/p", "1234", "--scale", "2"},
                          1,
                          "nagiroo: unexpected option '--scale' after the switch '/p'\n"},
        // Two places: refused, rather than the grabbing full-screen saver of the last one.
        CommandLineAnswer{"WindowAndRoot",
                          {"--window", "--root"},
                          1,
                          "nagiroo: --root and --window cannot be given together\n"},
        CommandLineAnswer{"ModeTwice",
                          {"--mode", "1", "--mode", "2"},
                          1,
                          "nagiroo: --mode is given more than once\n"}),
    [](const auto& answer) { return std::string(answer.param.name); });

// A NAGIROO_SEED that is not decimal digits within 64 bits ends the run before anything shows,
// rather than being read as 2^64-1, 5 or the largest seed.
TEST_F(Hack, ABadSeedEndsTheRunWithOneLine) {
  for (const std::string value : {"-1", "+5", " 5", "18446744073709551616"}) {
    SCOPED_TRACE("NAGIROO_SEED='" + value + "'");
    auto run = start_logged({"/s"}, {{"NAGIROO_SEED", value}});
    EXPECT_EQ(run->wait_for_exit(5000ms), 2);
    EXPECT_EQ(read_text(errors_file()),
              "nagiroo: NAGIROO_SEED wants a whole number from 0 to 18446744073709551615, not '" +
                  value + "'\n");
    EXPECT_FALSE(find_window(display(), "SAVER Screen"));
  }
}

// --add-to-xscreensaver and --remove-from-xscreensaver without a usable HOME: one line that
// says what is wrong with it, exit 1, nothing written.
TEST_F(Hack, AListEditSaysWhatIsWrongWithHome) {
  const struct {
    std::optional<std::string> home;
    const char* says;
  } cases[] = {
      {"relative/dir", "HOME is not an absolute path: 'relative/dir'"},
      {"", "HOME is empty"},
      {std::nullopt, "HOME is not set"},
  };
  for (const auto& c : cases) {
    for (const char* option : {"--add-to-xscreensaver", "--remove-from-xscreensaver"}) {
      SCOPED_TRACE(std::string(option) + " with HOME " + c.home.value_or("not set"));
      auto run = start_logged({option}, {{"HOME", c.home}});
      EXPECT_EQ(run->wait_for_exit(5000ms), 1);
      EXPECT_EQ(read_text(errors_file()),
                "nagiroo: " + std::string(c.says) + ", so there is no ~/.xscreensaver\n");
    }
  }
  EXPECT_FALSE(std::filesystem::exists(scratch() / ".xscreensaver"));
}

}  // namespace
}  // namespace nagiroo::x11test
