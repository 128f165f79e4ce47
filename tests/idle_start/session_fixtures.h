// What the idle watch's tests run it in: a private session bus, a private Xvfb, and a saver
// that notes each start in a log and ends by itself.
#pragma once

#include <sys/types.h>
#include <systemd/sd-bus.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nagiroo::idle_test {

using namespace std::chrono_literals;

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// A child with our environment and `changes` laid over it (nullopt removes a variable); its
// standard error is kept in a file.
class Child {
 public:
  using Environment = std::map<std::string, std::optional<std::string>>;
  Child(const std::vector<std::string>& argv, const Environment& changes);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // The exit status (128 + n after signal n), once it has ended within `timeout`.
  std::optional<int> wait_for_exit(std::chrono::milliseconds timeout);
  void send_signal(int signal) const;
  std::string errors() const;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::filesystem::path errors_;
};

// dbus-daemon --session of its own.
class SessionBusDaemon {
 public:
  SessionBusDaemon();
  ~SessionBusDaemon();
  SessionBusDaemon(const SessionBusDaemon&) = delete;
  SessionBusDaemon& operator=(const SessionBusDaemon&) = delete;
  const std::string& address() const { return address_; }
  // A new connection of the test's to it.
  sd_bus* connect() const;

 private:
  std::string address_;
  pid_t pid_ = -1;
};

// Xvfb on a free display, kept until the test ends (-noreset).
class PrivateXvfb {
 public:
  PrivateXvfb();
  ~PrivateXvfb();
  PrivateXvfb(const PrivateXvfb&) = delete;
  PrivateXvfb& operator=(const PrivateXvfb&) = delete;
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  pid_t pid_ = -1;
};

// A scratch folder with a stand-in saver: each run appends the monotonic time to starts.log,
// then ends after `runs_for`.
class StandInSaver {
 public:
  explicit StandInSaver(std::chrono::milliseconds runs_for);
  ~StandInSaver();
  StandInSaver(const StandInSaver&) = delete;
  StandInSaver& operator=(const StandInSaver&) = delete;
  const std::filesystem::path& program() const { return program_; }
  const std::filesystem::path& folder() const { return folder_; }
  // The seconds (CLOCK_MONOTONIC) each start was noted at.
  std::vector<double> starts() const;
  // Whether a saver runs now.
  bool running() const;

 private:
  std::filesystem::path folder_;
  std::filesystem::path program_;
};

// The account the compositors and XScreenSaver run as (both refuse root): ourselves, or as
// root the Wayland tests' throwaway account. `argv` run as that user; a file or folder, with
// all in it, given to it.
std::pair<uid_t, gid_t> test_user();
std::vector<std::string> as_test_user(std::vector<std::string> argv);
void hand_to_test_user(const std::filesystem::path& path);
// A fresh folder under the temporary folder, named after `name`.
std::filesystem::path scratch_folder(const char* name);

// A headless compositor of its own with no input devices, run as the test user: sway, whose
// idle protocols the watch uses, or weston, which offers none.
enum class Compositor { sway, weston };

class PrivateCompositor {
 public:
  explicit PrivateCompositor(Compositor compositor = Compositor::sway);
  ~PrivateCompositor();
  PrivateCompositor(const PrivateCompositor&) = delete;
  PrivateCompositor& operator=(const PrivateCompositor&) = delete;
  // A program run as that user on this compositor.
  std::unique_ptr<Child> start(const std::vector<std::string>& argv,
                               const Child::Environment& extra = {}) const;
  // Gives a file or folder, with all in it, to that user.
  void hand_over(const std::filesystem::path& path) const;
  // wtype, as a person typing a key.
  void type_key() const;

 private:
  Child::Environment environment() const;
  std::filesystem::path scratch_;
  std::unique_ptr<Child> compositor_;
};

// CLOCK_MONOTONIC in seconds, as the stand-in saver writes it.
double monotonic_seconds();

}  // namespace nagiroo::idle_test
