// A private X server per test, child processes with their own environment, and screenshots.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/surface.h"

namespace nagiroo::x11test {

using namespace std::chrono_literals;

// Polls `condition` every 10 ms until it holds or `timeout` passes.
bool wait_until(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = 10000ms);

// A child process. The environment is ours with `environment` laid over it; a value of
// nullopt removes the variable.
class Process {
 public:
  using Environment = std::map<std::string, std::optional<std::string>>;
  Process(const std::vector<std::string>& argv, const Environment& environment);
  ~Process();  // kills it if it still runs
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // The exit code once it has ended within `timeout` (128 + n after signal n).
  std::optional<int> wait_for_exit(std::chrono::milliseconds timeout = 10000ms);
  bool running();
  void send_signal(int signal);
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// An X server of its own on a free display number, with no TCP, that ends with its last
// client; `command(":N")` gives its command line, and `environment` is laid over ours.
class XServer {
 public:
  using Command = std::function<std::vector<std::string>(const std::string& name)>;
  explicit XServer(const Command& command, const Process::Environment& environment = {});
  virtual ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const std::string& name() const { return name_; }  // ":N"
  Display* display() const { return display_; }      // the test's own connection
  Window root() const { return DefaultRootWindow(display_); }

 private:
  pid_t server_pid_ = -1;
  std::string name_;
  Display* display_ = nullptr;
};

// Xvfb, 24-bit colour, with `more` options.
class Xvfb : public XServer {
 public:
  explicit Xvfb(int width = 640, int height = 480, const std::vector<std::string>& more = {});
};

// The monitors of TwoMonitorServer, side by side.
inline constexpr Rect kTwoMonitors[] = {{0, 0, 1920, 1080}, {1920, 0, 800, 600}};

// Two monitors: the Xinerama heads of a Xephyr (RandR off) nested in an Xvfb of 3000 x 1300.
// Xvfb alone would put Xinerama heads on top of each other.
class TwoMonitorDisplay {
 public:
  TwoMonitorDisplay();
  XServer& server() { return *inner_; }

 private:
  Xvfb outer_;
  std::unique_ptr<XServer> inner_;
};

// The pixels of a part of the screen, as the engine keeps them.
Surface screenshot(Display* display, int x, int y, int width, int height);
// Pixels that differ between two surfaces of the same size (every pixel when sizes differ).
long count_differences(const Surface& a, const Surface& b);

// A picture with a pattern no two neighbouring pixels share, for the desktop.
Surface test_desktop(int width, int height);
// Makes `picture` the root window's background and repaints it.
void show_on_root(Display* display, const Surface& picture);

// A plain top-level window of the test client, mapped, black.
Window make_window(Display* display, int x, int y, int width, int height);
bool viewable(Display* display, Window window);
// The number of child windows of `window`.
unsigned child_count(Display* display, Window window);
// A window with this title among the root's children.
std::optional<Window> find_window(Display* display, const std::string& title);
// The position of a window's top-left corner on the screen.
std::pair<int, int> window_origin(Display* display, Window window);

// The environment that opens nagiroo in the language of `locale` ("C", "ja_JP.UTF-8"...)
// whatever the test's own is: LC_ALL names it and LANGUAGE, which glibc would take first, goes.
Process::Environment in_language(const std::string& locale);

// Waits until the settings dialog is on the screen and painted (its mascot shows); the window
// and its client area's top-left corner on the screen.
struct ShownDialog {
  Window window;
  std::pair<int, int> origin;
};
std::optional<ShownDialog> wait_for_painted_dialog(Display* display);

// The settings the dialog's screenshots are taken with: both check boxes ticked and the
// wipe-out selected, so that every caption shows in its own colour.
inline constexpr const char* kDialogShotSettings =
    "[Option]\nmouse mode=1\ntiko speed=25\nkage mode=2\n";

// Runs xdotool with the arguments on the display and waits for it.
void xdotool(const std::string& display_name, const std::vector<std::string>& arguments);

// A fresh folder under the system's temporary folder, removed with its contents at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The settings file of a config home, and writing it.
std::filesystem::path settings_file(const std::filesystem::path& config_home);
void write_settings(const std::filesystem::path& config_home, const std::string& text);
std::string read_text(const std::filesystem::path& path);
// The ticks a run with $NAGIROO_TICK_LOG=`log` has written there so far: when each ran, in
// milliseconds of CLOCK_MONOTONIC.
std::vector<double> logged_ticks(const std::filesystem::path& log);

enum class HelperKind {
  hangs,                  // waits for its child
  hangs_stubborn_child,   // the same, with a child that ignores SIGTERM
  exits_leaving_a_child,  // ends at once with status 0, its child still running
};
// A desktop helper that hangs as one stuck on a slow folder would: a shell script that starts
// a child (sleep) and waits for it. Each run adds a line with its own pid and the child's to
// "<script>.pids". It takes any arguments and never writes a picture.
std::filesystem::path write_hanging_helper(const std::filesystem::path& script,
                                           HelperKind kind = HelperKind::hangs);
// The pids the runs of a hanging helper have written so far.
std::vector<pid_t> helper_pids(const std::filesystem::path& script);
// Waits until `runs` runs of a hanging helper have written their pids.
bool wait_for_helper_runs(const std::filesystem::path& script, std::size_t runs,
                          std::chrono::milliseconds timeout = 10000ms);
// The process has ended: there is none with this pid, or only its zombie.
bool process_gone(pid_t pid);

}  // namespace nagiroo::x11test
