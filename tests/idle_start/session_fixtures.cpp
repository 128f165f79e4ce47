#include "idle_start/session_fixtures.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace nagiroo::idle_test {
namespace {

// mkdtemp replaces the six X's in place, so the returned string is the real, unique folder. The
// caller has to remove it.
std::filesystem::path make_folder(const char* name) {
  std::string pattern = (std::filesystem::temp_directory_path() / name).string() + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// A file that is missing or unreadable gives an empty string, which Child::errors and
// StandInSaver::running rely on.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Runs argv and returns the first `lines` lines of its standard output (the daemon forks
// and the first process ends; a server writes its display and goes on).
std::vector<std::string> first_lines(const std::vector<std::string>& argv, std::size_t lines,
                                     pid_t* pid_out) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid == 0) {
    // Kills the command if the test dies first. A fork does not inherit this setting, so it does
    // not cover a daemon that the command forks off.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(pipe_fds[1], 1);
    // Xvfb tries display numbers in use before it finds a free one, and says so.
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 2);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    std::vector<char*> args;
    for (const std::string& argument : argv) args.push_back(const_cast<char*>(argument.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only if exec failed; _exit leaves the parent's buffered output and exit handlers
    // alone.
    _exit(127);
  }
  // While the parent held a write end, the read below would never see end of file, and a command
  // that died early would hang the test.
  close(pipe_fds[1]);
  if (pid_out != nullptr) *pid_out = pid;
  std::vector<std::string> read;
  std::string line;
  char c = 0;
  while (read.size() < lines && ::read(pipe_fds[0], &c, 1) == 1) {
    if (c == '\n') {
      read.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  close(pipe_fds[0]);
  if (read.size() < lines) throw std::runtime_error("no answer from " + argv[0]);
  return read;
}

}  // namespace

// The condition is tested before the clock, so it runs at least once even with a zero timeout. A
// slow condition can overrun the deadline, as it is never interrupted.
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

double monotonic_seconds() {
  double up = 0;
  std::ifstream("/proc/uptime") >> up;
  return up;
}

// The constructor returns without waiting for exec, so a command that cannot be run shows up later
// as exit status 127. A change with a value sets the variable, one without removes it, and the
// rest is inherited.
Child::Child(const std::vector<std::string>& argv, const Environment& changes) {
  errors_ = std::filesystem::temp_directory_path() /
            ("nagiroo-idle-errors-" + std::to_string(getpid()) + "-" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  pid_ = fork();
  if (pid_ != 0) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  for (const auto& [name, value] : changes) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  // Opened before exec, so a command that setpriv moves to another account can still write to it.
  const int errors = open(errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(errors, 2);
  std::vector<char*> args;
  for (const std::string& argument : argv) args.push_back(const_cast<char*>(argument.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

Child::~Child() {
  // Once reaped, the pid may belong to another process, so it is signalled only while no status
  // has been collected.
  if (!status_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  std::filesystem::remove(errors_);
}

// Returns the exit status, or 128 plus the signal number: a child killed by SIGTERM (15) gives
// 143. An empty result means it was still running at the timeout; later calls return the stored
// status, since a process can be reaped only once.
std::optional<int> Child::wait_for_exit(std::chrono::milliseconds timeout) {
  wait_until(
      [&] {
        if (status_) return true;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
      },
      timeout);
  return status_;
}

void Child::send_signal(int signal) const {
  kill(pid_, signal);
}

std::string Child::errors() const {
  return read_text(errors_);
}

SessionBusDaemon::SessionBusDaemon() {
  // The command is a named vector: GCC 16 warns wrongly (free-nonheap-object) on a temporary
  // one built from a list here.
  const std::vector<std::string> command{"dbus-daemon", "--session", "--fork", "--print-address=1",
                                         "--print-pid=1"};
  // The address and pid come in the order of the print options. No pid is asked of first_lines,
  // because with --fork the process it starts is not the daemon.
  const std::vector<std::string> lines = first_lines(command, 2, nullptr);
  address_ = lines[0];
  pid_ = static_cast<pid_t>(std::stol(lines[1]));
  // Reaps the daemon's short-lived first process. It takes any ended child, so build the bus
  // before starting a Child, whose exit status could otherwise be lost here.
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

SessionBusDaemon::~SessionBusDaemon() {
  // There is no wait here, as the forked daemon is not a child of this process.
  kill(pid_, SIGTERM);
}

// Each call opens a connection of its own, so two results are two separate callers on the bus. The
// caller must close and release it.
sd_bus* SessionBusDaemon::connect() const {
  sd_bus* bus = nullptr;
  if (sd_bus_new(&bus) < 0 || sd_bus_set_address(bus, address_.c_str()) < 0 ||
      sd_bus_set_bus_client(bus, 1) < 0 || sd_bus_start(bus) < 0) {
    throw std::runtime_error("cannot connect to " + address_);
  }
  return bus;
}

PrivateXvfb::PrivateXvfb() {
  // Xvfb picks a free display and writes its number to descriptor 1, so "99" becomes ":99". With
  // -noreset the server keeps its state when its last client leaves, as happens between short
  // xdotool runs.
  const std::vector<std::string> command{"Xvfb",     "-displayfd", "1", "-nolisten", "tcp",
                                         "-noreset", "-screen",    "0", "320x240x24"};
  const std::vector<std::string> lines = first_lines(command, 1, &pid_);
  name_ = ":" + lines[0];
}

PrivateXvfb::~PrivateXvfb() {
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

// The script appends the uptime to starts.log, one line a start, and overwrites pid. Since exec
// keeps the process id, the number written by $$ is that of the sleep: 1000ms gives "exec sleep
// 1".
StandInSaver::StandInSaver(std::chrono::milliseconds runs_for) {
  folder_ = make_folder("nagiroo-idle-saver");
  program_ = folder_ / "saver";
  const double seconds = static_cast<double>(runs_for.count()) / 1000.0;
  std::ofstream(program_) << "#!/bin/sh\n"
                          << "read up rest </proc/uptime\n"
                          << "echo \"$up\" >>'" << (folder_ / "starts.log").string() << "'\n"
                          << "echo $$ >'" << (folder_ / "pid").string() << "'\n"
                          << "exec sleep " << seconds << "\n";
  std::filesystem::permissions(program_, std::filesystem::perms::owner_all);
}

StandInSaver::~StandInSaver() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

// Before the first start there is no log, and the result is empty.
std::vector<double> StandInSaver::starts() const {
  std::vector<double> starts;
  std::ifstream log(folder_ / "starts.log");
  for (double start = 0; log >> start;) starts.push_back(start);
  return starts;
}

bool StandInSaver::running() const {
  std::ifstream file(folder_ / "pid");
  pid_t pid = 0;
  if (!(file >> pid) || pid <= 0) return false;
  // A saver that has ended but is not reaped yet counts as ended.
  const std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
  // The line reads like "123 (sleep) S 1 ...". The command name may itself hold spaces or
  // brackets, so the search is for the last bracket, and the state letter stands two characters
  // after it. A process that is gone gives empty text and so false.
  const std::size_t state = stat.rfind(')');
  return state != std::string::npos && state + 2 < stat.size() && stat[state + 2] != 'Z';
}

namespace {
constexpr const char* kTestAccount = "nagiroo-wayland-test";
}  // namespace

// Ourselves, or as root the test account (made by the Wayland tests' fixture).
std::pair<uid_t, gid_t> test_user() {
  if (geteuid() != 0) return {getuid(), getgid()};
  const passwd* entry = getpwnam(kTestAccount);
  if (entry == nullptr) throw std::runtime_error(std::string("no user ") + kTestAccount);
  return {entry->pw_uid, entry->pw_gid};
}

// Without root the command is returned unchanged. The death signal is set again because the kernel
// clears it when a process changes its user.
std::vector<std::string> as_test_user(std::vector<std::string> argv) {
  if (geteuid() != 0) return argv;
  const auto [uid, gid] = test_user();
  std::vector<std::string> wrapped{"setpriv",
                                   "--reuid=" + std::to_string(uid),
                                   "--regid=" + std::to_string(gid),
                                   "--clear-groups",
                                   "--pdeathsig=KILL",
                                   "--"};
  wrapped.insert(wrapped.end(), argv.begin(), argv.end());
  return wrapped;
}

// Covers a folder and everything in it at the time of the call; files made later by root need
// another call.
void hand_to_test_user(const std::filesystem::path& path) {
  const auto [uid, gid] = test_user();
  const auto give = [&](const std::filesystem::path& one) {
    if (chown(one.c_str(), uid, gid) != 0) {
      throw std::runtime_error("cannot chown " + one.string());
    }
  };
  give(path);
  if (std::filesystem::is_directory(path)) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
      give(entry.path());
    }
  }
}

std::filesystem::path scratch_folder(const char* name) {
  return make_folder(name);
}

PrivateCompositor::PrivateCompositor(Compositor compositor) {
  scratch_ = make_folder("nagiroo-idle-compositor");
  std::filesystem::create_directory(scratch_ / "runtime");
  std::filesystem::permissions(scratch_ / "runtime", std::filesystem::perms::owner_all);
  std::ofstream(scratch_ / "sway.config") << "xwayland disable\n"
                                             "output HEADLESS-1 resolution 640x480\n";
  // Must follow the creation of the folder and configuration, so that the test account owns them
  // when the compositor starts.
  hand_over(scratch_);
  Child::Environment environment = this->environment();
  environment["WLR_BACKENDS"] = "headless";
  environment["WLR_RENDERER"] = "pixman";
  environment["WLR_LIBINPUT_NO_DEVICES"] = "1";
  const std::vector<std::string> argv =
      compositor == Compositor::sway
          ? std::vector<std::string>{"sway", "-c", (scratch_ / "sway.config").string()}
          : std::vector<std::string>{"weston", "--backend=headless-backend.so", "--use-pixman",
                                     "--socket=wayland-1", "--idle-time=0"};
  // The compositor serves the display rather than joining one.
  environment["WAYLAND_DISPLAY"] = std::nullopt;
  compositor_ = std::make_unique<Child>(as_test_user(argv), environment);
  // The socket's appearance is the sign that clients can connect; its name must match
  // WAYLAND_DISPLAY in environment().
  if (!wait_until([&] { return std::filesystem::exists(scratch_ / "runtime" / "wayland-1"); },
                  20s)) {
    throw std::runtime_error("the compositor did not start: " + compositor_->errors());
  }
}

PrivateCompositor::~PrivateCompositor() {
  compositor_->send_signal(SIGTERM);
  if (!compositor_->wait_for_exit(5s)) compositor_->send_signal(SIGKILL);
  // Destroying the Child reaps the compositor before its folder is removed.
  compositor_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(scratch_, ignored);
}

// The unusable bus address and the removed DISPLAY keep programs started here from reaching the
// developer's own session.
Child::Environment PrivateCompositor::environment() const {
  return {{"XDG_RUNTIME_DIR", (scratch_ / "runtime").string()},
          {"WAYLAND_DISPLAY", "wayland-1"},
          {"HOME", scratch_.string()},
          {"DISPLAY", std::nullopt},
          {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"},
          {"LC_ALL", "C"},
          {"LANGUAGE", std::nullopt}};
}

// Entries in extra are applied last and so override the compositor's environment.
std::unique_ptr<Child> PrivateCompositor::start(const std::vector<std::string>& argv,
                                                const Child::Environment& extra) const {
  Child::Environment environment = this->environment();
  for (const auto& [name, value] : extra) environment[name] = value;
  return std::make_unique<Child>(as_test_user(argv), environment);
}

void PrivateCompositor::hand_over(const std::filesystem::path& path) const {
  hand_to_test_user(path);
}

// wtype pauses 300 ms before it types, and the call waits for it to exit, so each key takes at
// least that long.
void PrivateCompositor::type_key() const {
  start({"wtype", "-s", "300", "x"})->wait_for_exit(5s);
}

}  // namespace nagiroo::idle_test
