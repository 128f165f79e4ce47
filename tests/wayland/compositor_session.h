// A private compositor per test, run as an unprivileged user (sway refuses root) with its own
// runtime folder: a headless sway with the tools a person would use on it (grim, wtype,
// swaymsg), or a weston, a compositor without any of wlroots' own protocols.
//
// A headless sway has no input devices, so its seat offers no pointer and `swaymsg seat
// seat0 cursor ...` reaches no client. The session gives sway a second backend on a small
// private Xvfb: its pointer and keyboard become the seat's devices, and its one output is
// switched off. Every picture still comes from the headless outputs.
//
// Sway 1.7 cannot take a headless output away (`output NAME disable` fails on that backend,
// and there is no `unplug`), but an output of the X11 backend goes for real when its X
// window is closed. So an output that a test removes is that one, X11-1.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/surface.h"
#include "x11/x11_test_support.h"

namespace nagiroo::waylandtest {

using x11test::Process;
using x11test::wait_until;
using namespace std::chrono_literals;

// The unprivileged account the compositor and the saver run as when the tests run as root.
struct TestUser {
  uid_t uid;
  gid_t gid;
};
// Root: the throwaway account, created once. Anyone else: themselves.
TestUser test_user();

// An output as sway lists it.
struct SwayOutput {
  std::string name;
  bool active = false;
  double scale = 0;  // 0 when inactive
};

// What a compositor announces to a client: its globals, and each output's integer scale.
struct Announced {
  std::set<std::string> interfaces;
  std::map<std::string, int> integer_scales;  // by the output's name
  bool offers(const std::string& interface) const { return interfaces.contains(interface); }
};

// Which output the compositor announces first.
enum class FirstOutput {
  headless,   // HEADLESS-1, 1280 x 720; the X11 output is off until a test adds it
  removable,  // X11-1, 1280 x 720, which a test can remove; then HEADLESS-1
};

class SwaySession {
 public:
  // `extra_config` is added to sway's configuration.
  explicit SwaySession(const std::string& extra_config = "",
                       FirstOutput first = FirstOutput::headless);
  ~SwaySession();
  SwaySession(const SwaySession&) = delete;
  SwaySession& operator=(const SwaySession&) = delete;

  // A folder the test user owns, removed at the end.
  const std::filesystem::path& scratch() const { return scratch_; }
  // A file or folder in the scratch folder that the test user owns.
  void hand_over(const std::filesystem::path& path) const;

  // The environment of a client of this compositor: no X display, our runtime folder.
  Process::Environment client_environment() const;
  // A program run as the test user on this compositor.
  std::unique_ptr<Process> start(const std::vector<std::string>& argv,
                                 const Process::Environment& extra = {}) const;
  // Runs a program as the test user and returns its exit code (after 20 s: nullopt).
  std::optional<int> run(const std::vector<std::string>& argv,
                         const Process::Environment& extra = {}) const;

  // swaymsg with the arguments; fails the test when sway refuses.
  void swaymsg(const std::vector<std::string>& arguments) const;
  // A new headless output; returns its name. The second is 800 x 600 at (1280, 0).
  std::string add_output();
  // The output that can be removed, X11-1, switched on at 800 x 600 after the others; returns
  // its name once sway lists it.
  std::string add_removable_output();
  // Takes the output away (closes X11-1's window; any other is disabled) and checks that sway
  // no longer lists it as active.
  ::testing::AssertionResult remove_output(const std::string& output);
  // The outputs as `swaymsg -t get_outputs` lists them.
  std::vector<SwayOutput> outputs() const;
  // What sway announces to a client now.
  Announced announced() const;
  // Checks that sway lists the output active at `scale`.
  ::testing::AssertionResult has_scale(const std::string& output, double scale) const;
  // The output's pixels as grim takes them.
  Surface capture(const std::string& output) const;
  // Waits until the output shows `expected`, each colour channel within `tolerance` of it;
  // on failure keeps both pictures beside the test's output and says how many pixels differ.
  ::testing::AssertionResult output_shows(const std::string& output, const Surface& expected,
                                          std::chrono::milliseconds timeout = 10000ms,
                                          int tolerance = 0) const;

  // wtype, to type `key` as a person would.
  void type_key(const std::string& key) const;
  void move_pointer(int dx, int dy) const;
  void click() const;

  // Sway ends at once, as a crashing compositor would.
  void kill_compositor();

 private:
  std::filesystem::path scratch_;
  std::filesystem::path runtime_;
  std::string ipc_socket_;
  std::unique_ptr<x11test::Xvfb> input_server_;
  std::unique_ptr<Process> sway_;
  int outputs_ = 1;
};

// How weston runs. Its headless backend has no seat at all; weston 14's desktop shell then
// moves a fullscreen surface, from its second commit on, to where it puts a new window (just
// under the panel, its bottom off the screen), since it places one anew only when a seat
// activates it. Its X11 backend, on a small private Xvfb of the output's size, takes that
// server's keyboard and pointer for its seat, as weston on a desktop has one.
enum class WestonBackend { headless, x11 };

// A view of weston's scene graph, as `weston-debug scene-graph` lists it.
struct SceneView {
  std::string description;  // e.g. "role xdg_toplevel, PID 12, ... of nagiroo, 0x..."
  std::uint32_t layer = 0;  // its layer's position: the higher, the nearer the top
  Rect area{};              // in the compositor's space
};

// Weston on one output, with its desktop shell (a panel along the top) and its screenshooter
// allowed (--debug).
class WestonSession {
 public:
  WestonSession(int width, int height, WestonBackend backend = WestonBackend::headless);
  ~WestonSession();
  WestonSession(const WestonSession&) = delete;
  WestonSession& operator=(const WestonSession&) = delete;

  const std::filesystem::path& scratch() const { return scratch_; }
  void hand_over(const std::filesystem::path& path) const;
  // A program run as the test user on this compositor.
  std::unique_ptr<Process> start(const std::vector<std::string>& argv,
                                 const Process::Environment& extra = {}) const;
  // The whole screen, as weston's screenshooter takes it.
  Surface capture() const;
  // Every view, from the top layer down; empty when weston-debug fails.
  std::vector<SceneView> scene() const;
  // xdotool's `key` on the X11 backend's server, which weston hands to its seat.
  void type_key(const std::string& key) const;

 private:
  Process::Environment client_environment() const;

  std::filesystem::path scratch_;
  std::filesystem::path runtime_;
  std::unique_ptr<x11test::Xvfb> input_server_;
  std::unique_ptr<Process> weston_;
};

// Another wlroots compositor on its headless backend (phoc, cage), run as the test user with
// a runtime folder of its own, its outputs seen through grim. Each output is 1280 x 720 unless
// the compositor's own configuration says otherwise.
struct WlrootsCompositor {
  const char* name;  // the program, which must be on PATH
  int outputs;
  // A seat: a second backend on a private 640 x 480 Xvfb, whose keyboard and pointer become
  // the seat's devices, and whose window is one more output, X11-1.
  bool seat;
  // Its command line; it may write its configuration into `scratch` (the test user's).
  std::function<std::vector<std::string>(const std::filesystem::path& scratch)> command;
};

class WlrootsSession {
 public:
  explicit WlrootsSession(const WlrootsCompositor& compositor);
  ~WlrootsSession();
  WlrootsSession(const WlrootsSession&) = delete;
  WlrootsSession& operator=(const WlrootsSession&) = delete;

  const std::filesystem::path& scratch() const { return scratch_; }
  void hand_over(const std::filesystem::path& path) const;
  // A program run as the test user on this compositor.
  std::unique_ptr<Process> start(const std::vector<std::string>& argv,
                                 const Process::Environment& extra = {}) const;
  std::optional<int> run(const std::vector<std::string>& argv,
                         const Process::Environment& extra = {}) const;
  // What the compositor announces to a client now.
  Announced announced() const;
  // The output's pixels as grim takes them; empty when grim fails.
  Surface capture(const std::string& output) const;
  // As SwaySession's.
  ::testing::AssertionResult output_shows(const std::string& output, const Surface& expected,
                                          std::chrono::milliseconds timeout = 10000ms) const;
  // wtype, where the compositor offers a virtual keyboard.
  std::optional<int> type_key(const std::string& key) const;
  bool compositor_running() const { return compositor_->running(); }

 private:
  Process::Environment client_environment() const;

  std::filesystem::path scratch_;
  std::filesystem::path runtime_;
  std::string socket_;
  std::unique_ptr<x11test::Xvfb> input_server_;
  std::unique_ptr<Process> compositor_;
};

// Where a picture that failed a comparison goes: the test's own folder of failures.
void keep_picture(const Surface& picture, const std::string& name);

}  // namespace nagiroo::waylandtest
