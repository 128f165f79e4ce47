// A helper program the saver starts and waits for (the one that takes the desktop picture).
// It runs in a process group of its own with the default signal mask, so that stopping it
// stops whatever it started too; it is waited for against a deadline while the termination
// signals are watched, so that a signal to the saver never waits for the helper.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace nagiroo::posix {

// How a wait for helpers ended.
enum class HelperWaitEnd { ready, deadline_passed, termination_signal, display_lost };

class HelperProcess {
 public:
  struct Options {
    // At most this many bytes of its standard output are kept; more stops it. 0: its standard
    // output goes to /dev/null.
    std::size_t output_limit = 0;
    // Its standard error is kept (the first 4 KiB) rather than going to ours.
    bool keep_errors = false;
  };

  // Starts argv[0], looked up on PATH when it names no folder. Its standard input is /dev/null.
  HelperProcess(const std::vector<std::string>& argv, Options options);
  // Stops it if it still runs.
  ~HelperProcess();
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;

  // 0 when it started, else why not (an errno value; ENOENT: there is no such program).
  int start_error() const { return start_error_; }
  // It has ended: by itself, or stopped.
  bool done() const { return pid_ < 0; }
  // It ended by itself with exit status 0.
  bool succeeded() const { return exited_by_itself_ && exit_status_ == 0; }
  // It wrote more than Options::output_limit and was stopped.
  bool output_overflowed() const { return output_overflowed_; }
  const std::vector<std::uint8_t>& output() const { return output_; }
  const std::string& errors() const { return errors_; }

  // Ends it and everything left in its process group: SIGTERM, then SIGKILL for whatever is
  // still there a moment later; reaps it. Does nothing once it is done.
  void stop();

 private:
  friend HelperWaitEnd wait_for_helpers(std::span<HelperProcess* const>,
                                        std::chrono::steady_clock::time_point, int,
                                        const std::function<bool(const HelperProcess&)>&, int);

  // Reads what waits in its pipes, without blocking.
  void read_pipes();
  // Notes whether it has exited; if so, reads the rest of its pipes and ends what it left in
  // its group.
  void check_exit();
  // Ends the group and reaps the helper; `exited` when it has already exited.
  void end_group(bool exited);
  // Done with it: reaped, its pipes closed.
  void forget();

  Options options_;
  int start_error_ = 0;
  pid_t pid_ = -1;      // -1 once it is reaped
  int exit_fd_ = -1;    // a pidfd: readable once it has exited (-1 where the kernel has none)
  int output_fd_ = -1;  // the read ends of its standard output and error, while open
  int errors_fd_ = -1;
  bool exited_by_itself_ = false;
  int exit_status_ = 0;
  bool output_overflowed_ = false;
  std::vector<std::uint8_t> output_;
  std::string errors_;
};

// Serves `helpers` (reads what they write, reaps the ones that end) until `ready` holds for
// each of them, `deadline` passes, or a signal waits on `termination_fd` (the signalfd of the
// termination signals; -1: none), or the display server hangs up the connection on
// `display_fd` (-1: none is watched). The signal is left there for the caller's event loop.
// Helpers still running afterwards are the caller's to stop.
HelperWaitEnd wait_for_helpers(std::span<HelperProcess* const> helpers,
                               std::chrono::steady_clock::time_point deadline, int termination_fd,
                               const std::function<bool(const HelperProcess&)>& ready,
                               int display_fd = -1);

// The `ready` of a wait that lasts until each helper has ended.
inline bool helper_done(const HelperProcess& helper) {
  return helper.done();
}

}  // namespace nagiroo::posix
