#include <gtest/gtest.h>
// gtest first: Xlib defines None and Bool as macros.
#include "wayland/compositor_session.h"

#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "platform/headless/picture_files.h"

namespace nagiroo::waylandtest {
namespace {

constexpr const char* kTestAccount = "nagiroo-wayland-test";

std::optional<TestUser> find_user(const char* name) {
  passwd* entry = getpwnam(name);
  if (entry == nullptr) return std::nullopt;
  return TestUser{entry->pw_uid, entry->pw_gid};
}

// Runs a program as root and waits for it.
int run_here(const std::vector<std::string>& argv) {
  Process process(argv, {});
  return process.wait_for_exit(30s).value_or(-1);
}

std::vector<std::string> as_test_user(std::vector<std::string> argv) {
  if (geteuid() != 0) return argv;
  const TestUser user = test_user();
  std::vector<std::string> wrapped{"setpriv", "--reuid=" + std::to_string(user.uid),
                                   "--regid=" + std::to_string(user.gid), "--clear-groups",
                                   // Changing the user clears it; a test that dies must not
                                   // leave a compositor behind.
                                   "--pdeathsig=KILL", "--"};
  wrapped.insert(wrapped.end(), argv.begin(), argv.end());
  return wrapped;
}

void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream file(path);
  file << text;
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

// Gives a file, or a folder with all in it, to the test user.
void hand_to_test_user(const std::filesystem::path& path) {
  const TestUser user = test_user();
  if (chown(path.c_str(), user.uid, user.gid) != 0) {
    throw std::runtime_error("cannot hand " + path.string() + " to the test user");
  }
  if (std::filesystem::is_directory(path)) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
      if (chown(entry.path().c_str(), user.uid, user.gid) != 0) {
        throw std::runtime_error("cannot hand " + entry.path().string() + " to the test user");
      }
    }
  }
}

// A fresh folder of the test user's, and in it the compositor's runtime folder.
std::filesystem::path make_scratch(const char* name, std::filesystem::path& runtime) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  const std::filesystem::path scratch = pattern;
  std::filesystem::permissions(scratch, std::filesystem::perms::owner_all);
  runtime = scratch / "runtime";
  std::filesystem::create_directory(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  hand_to_test_user(scratch);
  return scratch;
}

void stop(std::unique_ptr<Process>& compositor) {
  if (compositor && compositor->running()) {
    compositor->send_signal(SIGTERM);
    if (!compositor->wait_for_exit(5s)) compositor->send_signal(SIGKILL);
  }
  compositor.reset();
}

}  // namespace

TestUser test_user() {
  if (geteuid() != 0) return TestUser{getuid(), getgid()};
  if (const auto user = find_user(kTestAccount)) return *user;
  // Tests run side by side: another may be creating the account at this moment.
  run_here({"useradd", "--system", "--no-create-home", "--home-dir", "/nonexistent", "--shell",
            "/usr/sbin/nologin", kTestAccount});
  std::optional<TestUser> user;
  wait_until([&] { return (user = find_user(kTestAccount)).has_value(); }, 20s);
  if (!user) throw std::runtime_error(std::string("cannot create the user ") + kTestAccount);
  return *user;
}

void keep_picture(const Surface& picture, const std::string& name) {
  const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::string file_name = test + "-" + name + ".png";
  for (char& c : file_name) {
    if (c == '/') c = '_';
  }
  std::FILE* file = std::fopen(file_name.c_str(), "wb");
  if (file == nullptr) return;
  write_png(file, picture, file_name);
  std::fclose(file);
}

SwaySession::SwaySession(const std::string& extra_config) {
  scratch_ = make_scratch("nagiroo-sway", runtime_);
  write_file(scratch_ / "sway.config",
             "xwayland disable\n"
             "default_border none\n"
             "output HEADLESS-1 resolution 1280x720 position 0 0\n"
             // The second output, should a test make one, as a person would set it up.
             "output HEADLESS-2 resolution 800x600 position 1280 0\n"
             // The input backend's own output stays off: only its devices are wanted.
             "output X11-1 disable\n" +
                 extra_config);
  hand_over(scratch_ / "sway.config");

  input_server_ = std::make_unique<x11test::Xvfb>(64, 64);
  Process::Environment environment = client_environment();
  environment["HOME"] = scratch_.string();
  environment["WLR_BACKENDS"] = "headless,x11";
  environment["WLR_RENDERER"] = "pixman";
  environment["WLR_LIBINPUT_NO_DEVICES"] = "1";
  environment["DISPLAY"] = input_server_->name();
  sway_ = std::make_unique<Process>(
      as_test_user({"sway", "-c", (scratch_ / "sway.config").string()}), environment);
  const bool ready = wait_until(
      [&] {
        if (!sway_->running()) return false;
        for (const auto& entry : std::filesystem::directory_iterator(runtime_)) {
          const std::string name = entry.path().filename().string();
          if (name.starts_with("sway-ipc.")) ipc_socket_ = entry.path().string();
        }
        return !ipc_socket_.empty() && std::filesystem::exists(runtime_ / "wayland-1") &&
               run({"swaymsg", "-t", "get_outputs"}) == 0;
      },
      20s);
  if (!ready) throw std::runtime_error("sway did not start");
}

SwaySession::~SwaySession() {
  stop(sway_);
  input_server_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(scratch_, ignored);
}

void SwaySession::hand_over(const std::filesystem::path& path) const {
  hand_to_test_user(path);
}

Process::Environment SwaySession::client_environment() const {
  Process::Environment environment{
      {"XDG_RUNTIME_DIR", runtime_.string()},
      {"WAYLAND_DISPLAY", "wayland-1"},
      {"DISPLAY", std::nullopt},
      {"XSCREENSAVER_WINDOW", std::nullopt},
      {"NAGIROO_BACKEND", std::nullopt},
      {"WAYLAND_DEBUG", std::nullopt},
  };
  if (!ipc_socket_.empty()) environment["SWAYSOCK"] = ipc_socket_;
  return environment;
}

std::unique_ptr<Process> SwaySession::start(const std::vector<std::string>& argv,
                                            const Process::Environment& extra) const {
  Process::Environment environment = client_environment();
  for (const auto& [name, value] : extra) environment[name] = value;
  return std::make_unique<Process>(as_test_user(argv), environment);
}

std::optional<int> SwaySession::run(const std::vector<std::string>& argv,
                                    const Process::Environment& extra) const {
  return start(argv, extra)->wait_for_exit(20s);
}

void SwaySession::swaymsg(const std::vector<std::string>& arguments) const {
  std::vector<std::string> argv{"swaymsg", "-q"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  ASSERT_EQ(run(argv), 0) << "swaymsg refused: " << testing::PrintToString(arguments);
}

std::string SwaySession::add_output() {
  const std::string name = "HEADLESS-" + std::to_string(++outputs_);
  swaymsg({"create_output"});
  return name;
}

Surface SwaySession::capture(const std::string& output) const {
  const auto folder = scratch_ / "shots";
  if (!std::filesystem::exists(folder)) {
    std::filesystem::create_directory(folder);
    hand_over(folder);
  }
  const auto file = folder / (output + ".png");
  std::filesystem::remove(file);
  if (run({"grim", "-o", output, file.string()}) != 0) return Surface{};
  return read_picture_file(file.string());
}

::testing::AssertionResult SwaySession::output_shows(const std::string& output,
                                                     const Surface& expected,
                                                     std::chrono::milliseconds timeout) const {
  Surface shot;
  const bool same = wait_until(
      [&] {
        shot = capture(output);
        return shot == expected;
      },
      timeout);
  if (same) return ::testing::AssertionSuccess();
  keep_picture(shot, output + "-screen");
  keep_picture(expected, output + "-expected");
  return ::testing::AssertionFailure()
         << output << ": " << x11test::count_differences(shot, expected) << " pixels differ ("
         << shot.width() << "x" << shot.height() << " against " << expected.width() << "x"
         << expected.height() << "); pictures kept as "
         << ::testing::UnitTest::GetInstance()->current_test_info()->name() << "-" << output
         << "-{screen,expected}.png";
}

void SwaySession::type_key(const std::string& key) const {
  EXPECT_EQ(run({"wtype", "-k", key}), 0) << "wtype failed";
}

void SwaySession::move_pointer(int dx, int dy) const {
  swaymsg({"seat", "seat0", "cursor", "move", std::to_string(dx), std::to_string(dy)});
}

void SwaySession::click() const {
  swaymsg({"seat", "seat0", "cursor", "press", "button1"});
  swaymsg({"seat", "seat0", "cursor", "release", "button1"});
}

void SwaySession::kill_compositor() {
  sway_->send_signal(SIGKILL);
  sway_->wait_for_exit(5s);
}

WestonSession::WestonSession(int width, int height) {
  scratch_ = make_scratch("nagiroo-weston", runtime_);
  Process::Environment environment = client_environment();
  environment["HOME"] = scratch_.string();
  environment["WAYLAND_DISPLAY"] = std::nullopt;
  weston_ = std::make_unique<Process>(
      as_test_user({"weston", "--backend=headless-backend.so", "--use-pixman",
                    "--width=" + std::to_string(width), "--height=" + std::to_string(height),
                    "--socket=wayland-1", "--idle-time=0", "--debug"}),
      environment);
  if (!wait_until(
          [&] { return weston_->running() && std::filesystem::exists(runtime_ / "wayland-1"); },
          20s)) {
    throw std::runtime_error("weston did not start");
  }
}

WestonSession::~WestonSession() {
  stop(weston_);
  std::error_code ignored;
  std::filesystem::remove_all(scratch_, ignored);
}

void WestonSession::hand_over(const std::filesystem::path& path) const {
  hand_to_test_user(path);
}

Process::Environment WestonSession::client_environment() const {
  return {{"XDG_RUNTIME_DIR", runtime_.string()},
          {"WAYLAND_DISPLAY", "wayland-1"},
          {"DISPLAY", std::nullopt},
          {"XSCREENSAVER_WINDOW", std::nullopt},
          {"NAGIROO_BACKEND", std::nullopt},
          {"WAYLAND_DEBUG", std::nullopt}};
}

std::unique_ptr<Process> WestonSession::start(const std::vector<std::string>& argv,
                                              const Process::Environment& extra) const {
  Process::Environment environment = client_environment();
  for (const auto& [name, value] : extra) environment[name] = value;
  return std::make_unique<Process>(as_test_user(argv), environment);
}

Surface WestonSession::capture() const {
  // The screenshooter writes wayland-screenshot-<time>.png into the folder it runs in.
  const auto folder = scratch_ / "shots";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directory(folder);
  hand_over(folder);
  auto shooter = start({"sh", "-c", "cd \"$0\" && exec weston-screenshooter", folder.string()});
  if (shooter->wait_for_exit(20s) != 0) return Surface{};
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".png") continue;
    // Its alpha is 0 throughout, which is no transparency: the colours are what shows.
    const auto opaque = folder / "opaque.png";
    if (run_here({"convert", entry.path().string(), "-alpha", "off", opaque.string()}) != 0) break;
    return read_picture_file(opaque.string());
  }
  return Surface{};
}

}  // namespace nagiroo::waylandtest
