// nagiroo under the real XScreenSaver (Debian's xscreensaver), on a private Xvfb: the daemon
// starts the hack that --add-to-xscreensaver put in the user's list, the desktop modes show
// the desktop only when the user allows desktop grabs, and the settings program previews it.
// XScreenSaver refuses to run as root, so as root the daemon runs as a throwaway account.
// gtest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "picture_files/picture_decoder.h"
#include "platform/headless/png_writer.h"
#include "platform/xscreensaver_list/xscreensaver_resource_reader.h"
#include "x11/x11_test_support.h"

namespace nagiroo::x11test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAccount = "nagiroo-xss";
// The list --add-to-xscreensaver writes into a file that has none.
constexpr const char* kListed =
    "programs:\t\t\t\t\t\t\t\t      \\\n\t\t\t\tnagiroo --root\t\t\t\t    \\n\\\n\n";
constexpr const char* kSeed = "7";
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

struct Account {
  std::string name;
  uid_t uid = 0;
  gid_t gid = 0;
  bool switch_to = false;  // the tests run as root: run XScreenSaver's programs as this one
};

// As root: the system account kAccount, made on first use (under a lock, as several tests
// may ask at once) and kept for later runs. As anyone else: that user.
Account account() {
  if (::geteuid() != 0) {
    const passwd* self = ::getpwuid(::getuid());
    return {self != nullptr ? self->pw_name : "", ::getuid(), ::getgid(), false};
  }
  const int lock = ::open("/tmp/nagiroo-xss-account.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock >= 0) ::flock(lock, LOCK_EX);
  if (::getpwnam(kAccount) == nullptr) {
    const std::string command = std::string(
                                    "useradd --system --no-create-home --home-dir "
                                    "/nonexistent --shell /usr/sbin/nologin ") +
                                kAccount + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 && ::getpwnam(kAccount) == nullptr) {
      throw std::runtime_error(std::string("cannot make the account ") + kAccount);
    }
  }
  if (lock >= 0) ::close(lock);
  const passwd* entry = ::getpwnam(kAccount);
  if (entry == nullptr) throw std::runtime_error(std::string("no account ") + kAccount);
  return {kAccount, entry->pw_uid, entry->pw_gid, true};
}

void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The windows below `window`, depth first.
void collect_children(Display* display, Window window, std::vector<Window>& into) {
  Window root = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return;
  for (unsigned i = 0; i < count; ++i) {
    into.push_back(children[i]);
    collect_children(display, children[i], into);
  }
  if (children != nullptr) XFree(children);
}

std::optional<std::string> title_of(Display* display, Window window) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) == 0 || name == nullptr) return std::nullopt;
  std::string title = name;
  XFree(name);
  return title;
}

// A window anywhere in the tree with this title (nagiroo's saver window inside the daemon's
// window is no child of the root).
std::optional<Window> find_anywhere(Display* display, const std::string& title) {
  std::vector<Window> windows;
  collect_children(display, DefaultRootWindow(display), windows);
  for (const Window window : windows) {
    if (title_of(display, window) == title && viewable(display, window)) return window;
  }
  return std::nullopt;
}

class UnderXScreenSaver : public ::testing::Test {
 protected:
  UnderXScreenSaver() : server_(kWidth, kHeight), user_(account()) {
    home_ = scratch_.path() / "home";
    fs::create_directories(home_ / "bin");
    fs::copy_file(NAGIROO_X11_BINARY, home_ / "bin" / "nagiroo");
    fs::permissions(home_ / "bin" / "nagiroo", fs::perms(0755));
    fs::permissions(scratch_.path(), fs::perms(0755));
  }
  ~UnderXScreenSaver() override {
    if (daemon_) {
      Process quit(as_user({"xscreensaver-command", "-exit"}), environment());
      quit.wait_for_exit(5000ms);
      daemon_->wait_for_exit(3000ms);
    }
  }

  // The user's settings: nagiroo's (a speed so slow the screen keeps the first frame) and
  // XScreenSaver's (one hack, no fading or locking, the image choices). Then nagiroo itself
  // puts its entry into XScreenSaver's list, as a user would.
  void set_up_user(int mode, bool grab_desktop) {
    write_file(home_ / ".config" / "Mopeton" / "settings.ini",
               "[Option]\ntiko speed=30000\nkage mode=" + std::to_string(mode) + "\n");
    write_file(home_ / ".xscreensaver",
               std::string("mode:\t\tone\nselected:\t0\nlock:\t\tFalse\nfade:\t\tFalse\n"
                           "unfade:\t\tFalse\nsplash:\t\tFalse\ntimeout:\t0:30:00\n"
                           "grabDesktopImages:\t") +
                   (grab_desktop ? "True" : "False") +
                   "\ngrabVideoFrames:\tFalse\nchooseRandomImages:\tFalse\n");
    give_home_to_user();
    Process add(as_user({"nagiroo", "--add-to-xscreensaver"}), environment());
    ASSERT_EQ(add.wait_for_exit(), 0);
    const std::string list = read_file(home_ / ".xscreensaver");
    ASSERT_NE(list.find(kListed), std::string::npos) << list;
  }

  void give_home_to_user() {
    if (!user_.switch_to) return;
    for (const auto& entry : fs::recursive_directory_iterator(home_)) {
      ASSERT_EQ(::lchown(entry.path().c_str(), user_.uid, user_.gid), 0) << entry.path();
    }
    ASSERT_EQ(::chown(home_.c_str(), user_.uid, user_.gid), 0);
  }

  // Through setpriv as root, env otherwise: both look the program up on the PATH of
  // environment(), where execvpe would search this process's own.
  std::vector<std::string> as_user(std::vector<std::string> argv) const {
    std::vector<std::string> command{"env"};
    if (user_.switch_to) {
      command = {"setpriv", "--reuid=" + std::to_string(user_.uid),
                 "--regid=" + std::to_string(user_.gid), "--clear-groups"};
    }
    command.insert(command.end(), argv.begin(), argv.end());
    return command;
  }

  Process::Environment environment() const {
    return {{"DISPLAY", server_.name()},
            {"HOME", home_.string()},
            {"USER", user_.name},
            {"LOGNAME", user_.name},
            {"PATH", (home_ / "bin").string() + ":/usr/bin:/bin"},
            {"XDG_CONFIG_HOME", (home_ / ".config").string()},
            {"XDG_RUNTIME_DIR", std::nullopt},
            {"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
            {"NO_AT_BRIDGE", "1"},
            {"NAGIROO_SEED", kSeed},
            {"XSCREENSAVER_WINDOW", std::nullopt}};
  }

  // The daemon, with `extra` laid over the environment its hacks get; with a log of what it
  // does when `log` is given.
  void start_daemon(const Process::Environment& extra = {}, const fs::path& log = {}) {
    std::vector<std::string> argv{"xscreensaver", "--no-splash"};
    if (!log.empty()) argv.insert(argv.end(), {"--verbose", "--log", log.string()});
    Process::Environment with_extra = environment();
    for (const auto& [name, value] : extra) with_extra[name] = value;
    daemon_ = std::make_unique<Process>(as_user(argv), with_extra);
    ASSERT_TRUE(wait_until([&] {
      Process version({"xscreensaver-command", "-version"}, {{"DISPLAY", server_.name()}});
      return version.wait_for_exit(5000ms) == 0;
    })) << "the daemon did not come up";
  }

  void blank() {
    Process activate({"xscreensaver-command", "-activate"}, {{"DISPLAY", server_.name()}});
    ASSERT_EQ(activate.wait_for_exit(), 0);
  }

  // Frame 0 at this size over `desktop`, as the renderer draws it.
  Surface frame_zero(int width, int height, int mode, const Surface& desktop) {
    const fs::path picture = scratch_.path() / "desktop.png";
    std::FILE* file = std::fopen(picture.c_str(), "wb");
    write_png(file, desktop, picture.string());
    std::fclose(file);
    const fs::path folder = scratch_.path() / "frames";
    Process renderer(
        {NAGIROO_RENDER_BINARY, "--size", std::to_string(width) + "x" + std::to_string(height),
         "--mode", std::to_string(mode), "--seed", kSeed, "--ticks", "0", "--desktop",
         picture.string(), "--png-dir", folder.string()},
        {{"DISPLAY", std::nullopt}});
    EXPECT_EQ(renderer.wait_for_exit(60s), 0);
    return read_picture_file((folder / "frame_000000.png").string());
  }

  // Waits until the screen's rectangle equals `expected`.
  ::testing::AssertionResult screen_shows(const Surface& expected, int x, int y,
                                          std::chrono::milliseconds timeout = 15000ms) {
    long differing = 0;
    const bool same = wait_until(
        [&] {
          differing = count_differences(
              screenshot(display(), x, y, expected.width(), expected.height()), expected);
          return differing == 0;
        },
        timeout);
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << differing << " pixels differ at (" << x << ", " << y << ")";
  }

  Display* display() const { return server_.display(); }
  // Whether nagiroo's saver window comes up inside XScreenSaver's.
  bool nagiroo_window_shows() {
    return wait_until([&] { return find_anywhere(display(), "SAVER Screen").has_value(); },
                      15000ms);
  }

  Xvfb server_;
  ScratchFolder scratch_;
  Account user_;
  fs::path home_;
  std::unique_ptr<Process> daemon_;
};

TEST_F(UnderXScreenSaver, TheDaemonRunsTheHackFromTheListInItsWindow) {
  set_up_user(0, true);
  start_daemon();
  blank();
  ASSERT_TRUE(nagiroo_window_shows()) << "no nagiroo window inside XScreenSaver's";
  EXPECT_TRUE(screen_shows(frame_zero(kWidth, kHeight, 0, Surface(kWidth, kHeight)), 0, 0));
}

TEST_F(UnderXScreenSaver, WithDesktopGrabsAllowedTheDesktopModeShowsTheDesktopFromBefore) {
  const Surface desktop = test_desktop(kWidth, kHeight);
  show_on_root(display(), desktop);
  set_up_user(1, true);
  start_daemon();
  blank();
  ASSERT_TRUE(nagiroo_window_shows()) << "no nagiroo window inside XScreenSaver's";
  // The first frame: the desktop as it was, and the first columns of the walking bear.
  EXPECT_TRUE(screen_shows(frame_zero(kWidth, kHeight, 1, desktop), 0, 0));
}

TEST_F(UnderXScreenSaver, WithDesktopGrabsForbiddenTheDesktopModeDoesNotShowIt) {
  const Surface desktop = test_desktop(kWidth, kHeight);
  show_on_root(display(), desktop);
  set_up_user(1, false);
  start_daemon();
  blank();
  ASSERT_TRUE(nagiroo_window_shows()) << "no nagiroo window inside XScreenSaver's";
  // The daemon keeps a screenshot of the desktop on its window all the same; nothing of it may
  // show. Give the hack time to draw what the helper gave it, then compare with the desktop.
  std::this_thread::sleep_for(2000ms);
  const Surface shown = screenshot(display(), 0, 0, kWidth, kHeight);
  const long same_as_desktop =
      static_cast<long>(shown.pixels().size()) - count_differences(shown, desktop);
  EXPECT_LT(same_as_desktop, static_cast<long>(shown.pixels().size()) / 100)
      << "the forbidden desktop shows";
  EXPECT_GT(count_differences(shown, frame_zero(kWidth, kHeight, 1, desktop)),
            static_cast<long>(shown.pixels().size()) / 2);
}

// While the desktop helper hangs (as it may on a large folder of pictures), the daemon ends
// the hack twice: to start it afresh (-select), then to unblank. Each time the hack ends by the
// daemon's SIGTERM at once, which the daemon reports as such, and the helper and what it started
// end with it.
TEST_F(UnderXScreenSaver, EndingTheHackWhileTheHelperHangsLeavesNothingRunning) {
  set_up_user(1, true);
  const fs::path helper = write_hanging_helper(home_ / "hanging-helper");
  const fs::path log = home_ / "xscreensaver.log";
  start_daemon({{"NAGIROO_GETIMAGE", helper.string()}}, log);
  blank();
  for (const std::string end : {"-select", "-deactivate"}) {
    SCOPED_TRACE(end);
    const std::size_t runs = end == "-select" ? 1 : 2;
    ASSERT_TRUE(wait_for_helper_runs(helper, runs, 15000ms)) << "the hack did not run the helper";
    const std::vector<pid_t> pids = helper_pids(helper);
    std::this_thread::sleep_for(300ms);
    std::vector<std::string> argv{"xscreensaver-command", end};
    if (end == "-select") argv.push_back("1");  // the one hack, started again
    Process command(argv, {{"DISPLAY", server_.name()}});
    ASSERT_EQ(command.wait_for_exit(), 0);
    for (const pid_t pid : pids) {
      EXPECT_TRUE(wait_until([&] { return process_gone(pid); }, 3000ms)) << "left running: " << pid;
    }
  }
  // Was "exited abnormally with status 0".
  EXPECT_TRUE(wait_until([&] {
    return read_file(log).find("(nagiroo) exited") != std::string::npos;
  })) << read_file(log);
  const std::string said = read_file(log);
  EXPECT_NE(said.find("(nagiroo) exited normally with SIGTERM"), std::string::npos) << said;
  EXPECT_EQ(said.find("abnormally"), std::string::npos) << said;
}

TEST_F(UnderXScreenSaver, TheSettingsProgramPreviewsTheHackInItsPane) {
  set_up_user(0, true);
  start_daemon();  // so that the settings program asks nothing
  Process settings(as_user({"xscreensaver-settings"}), environment());
  std::optional<Window> saver;
  ASSERT_TRUE(wait_until(
      [&] {
        saver = find_anywhere(display(), "SAVER Screen");
        return saver.has_value();
      },
      20000ms))
      << "no preview of nagiroo";
  // The preview pane's size, as nagiroo animates at it.
  XWindowAttributes pane{};
  XGetWindowAttributes(display(), *saver, &pane);
  Window child = None;
  int x = 0;
  int y = 0;
  XTranslateCoordinates(display(), *saver, DefaultRootWindow(display()), 0, 0, &x, &y, &child);
  EXPECT_TRUE(
      screen_shows(frame_zero(pane.width, pane.height, 0, Surface(pane.width, pane.height)), x, y));
  settings.send_signal(SIGTERM);
  EXPECT_TRUE(settings.wait_for_exit().has_value());
  // The preview goes with the settings program.
  EXPECT_TRUE(wait_until([&] { return !find_anywhere(display(), "SAVER Screen").has_value(); }));
}

// The list as xsecurelock's saver_xscreensaver reads it: `xrdb -n` prints the resource, \n
// separating the entries, and the shell reads it line by line, so an entry with no \n after
// it is never read. After --add-to-xscreensaver the entry ends with one whatever the list
// looked like before, and so does every entry before it.
TEST_F(UnderXScreenSaver, XrdbReadsTheAddedEntryWithTheNewlineAfterIt) {
  const struct {
    const char* label;
    std::optional<std::string> before;
  } files[] = {
      {"no file", std::nullopt},
      {"no list", "mode:\t\tone\n"},
      {"the last entry without \\n",
       "programs:\t\t\t\t\t\t\t\t      \\\n\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
       "\t\t\t\tattraction --root\n\npointerHysteresis: 10\n"},
      {"every entry with \\n",
       "programs:\t\t\t\t\t\t\t\t      \\\n"
       "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n\n\npointerHysteresis: 10\n"},
      {"the list on its key line", "programs: maze --root\\nqix --root\nlock: False\n"},
  };
  give_home_to_user();
  for (const auto& file : files) {
    const fs::path path = home_ / ".xscreensaver";
    fs::remove(path);
    if (file.before) write_file(path, *file.before);
    Process add(as_user({"nagiroo", "--add-to-xscreensaver"}), environment());
    ASSERT_EQ(add.wait_for_exit(), 0) << file.label;
    const fs::path printed = scratch_.path() / "xrdb.out";
    Process xrdb({"sh", "-c", "xrdb -n \"$0\" > \"$1\"", path.string(), printed.string()},
                 {{"DISPLAY", server_.name()}});
    ASSERT_EQ(xrdb.wait_for_exit(), 0) << file.label;
    std::string value;
    std::istringstream lines(read_file(printed));
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("programs:")) value = line.substr(line.find_first_not_of(" \t", 9));
    }
    EXPECT_TRUE(value.ends_with("\\n")) << file.label << ": " << value;
    EXPECT_TRUE(value.ends_with("nagiroo --root\\n") || value.ends_with("nagiroo --root \\n"))
        << file.label << ": " << value;
  }
}

// XScreenSaver's settings program writes the file again when a setting changes: it keeps the
// entry as --add-to-xscreensaver wrote it, and --remove-from-xscreensaver takes it out of the
// file that the settings program wrote, leaving every other entry.
TEST_F(UnderXScreenSaver, TheSettingsProgramKeepsTheEntryAndRemovingTakesItOut) {
  set_up_user(0, true);
  start_daemon();
  const fs::path path = home_ / ".xscreensaver";
  {
    Process settings(as_user({"xscreensaver-settings"}), environment());
    ASSERT_TRUE(
        wait_until([&] { return find_anywhere(display(), "SAVER Screen").has_value(); }, 20000ms))
        << "the settings program did not come up";
    // Its "Lock Screen After" box, bottom left of its window at the top left of the screen.
    Process click({"xdotool", "mousemove", "33", "577", "click", "1"},
                  {{"DISPLAY", server_.name()}});
    ASSERT_EQ(click.wait_for_exit(), 0);
    ASSERT_TRUE(wait_until(
        [&] {
          return read_file(path).find("Written by xscreensaver-settings") != std::string::npos;
        },
        10000ms))
        << "the settings program did not write the file";
    settings.send_signal(SIGTERM);
    settings.wait_for_exit();
  }
  const std::string written = read_file(path);
  EXPECT_NE(written.find("\n\t\t\t\tnagiroo --root\t\t\t\t    \\n\\\n"), std::string::npos)
      << written;
  const auto before = linux_entry::listed_hacks(written);
  ASSERT_TRUE(before.has_value());
  Process remove(as_user({"nagiroo", "--remove-from-xscreensaver"}), environment());
  ASSERT_EQ(remove.wait_for_exit(), 0);
  const auto after = linux_entry::listed_hacks(read_file(path));
  ASSERT_TRUE(after.has_value());
  std::vector<linux_entry::HackEntry> expected = *before;
  std::erase_if(expected, [](const linux_entry::HackEntry& entry) {
    return linux_entry::runs_nagiroo(entry);
  });
  EXPECT_EQ(*after, expected);
  EXPECT_LT(after->size(), before->size());
}

}  // namespace
}  // namespace nagiroo::x11test
