#include "platform/posix/helper_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

extern char** environ;

namespace nagiroo::posix {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kErrorsKept = 4096;
// How long a helper asked to end (SIGTERM) has before its group is killed.
constexpr auto kGraceBeforeKill = std::chrono::milliseconds(250);
// Where the kernel gives no pidfd, how often a wait looks whether a helper has exited.
constexpr int kExitCheckMs = 10;

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

enum class ChildState { running, exited, gone };

// Whether `pid` has exited, without reaping it: while it is not reaped its process group id
// stays reserved, so the group can still be signalled safely. Gone: reaped already (where
// SIGCHLD is ignored the kernel does that), so its group can no longer be told from another.
ChildState child_state(pid_t pid, siginfo_t& info) {
  info = {};
  if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    return errno == EINTR ? ChildState::running : ChildState::gone;
  }
  return info.si_pid == pid ? ChildState::exited : ChildState::running;
}

int remaining_ms(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::clamp<long long>(left.count(), 0, 60'000));
}

}  // namespace

HelperProcess::HelperProcess(const std::vector<std::string>& argv, Options options)
    : options_(options) {
  int output_pipe[2] = {-1, -1};
  int errors_pipe[2] = {-1, -1};
  if ((options.output_limit > 0 && ::pipe2(output_pipe, O_CLOEXEC) != 0) ||
      (options.keep_errors && ::pipe2(errors_pipe, O_CLOEXEC) != 0)) {
    start_error_ = errno;
    for (int* fd : {&output_pipe[0], &output_pipe[1], &errors_pipe[0], &errors_pipe[1]}) {
      close_fd(*fd);
    }
    return;
  }

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (output_pipe[1] >= 0) {
    posix_spawn_file_actions_adddup2(&files, output_pipe[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  if (errors_pipe[1] >= 0) posix_spawn_file_actions_adddup2(&files, errors_pipe[1], STDERR_FILENO);
  // A group of its own, and the signals this process blocks or ignores back to their defaults.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGCHLD}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> arguments = argv;
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  pid_t pid = -1;
  start_error_ = argv.empty() ? ENOENT
                              : ::posix_spawnp(&pid, pointers[0], &files, &attributes,
                                               pointers.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  close_fd(output_pipe[1]);
  close_fd(errors_pipe[1]);
  if (start_error_ != 0) {
    close_fd(output_pipe[0]);
    close_fd(errors_pipe[0]);
    return;
  }
  pid_ = pid;
  // glibc 2.36 declares pidfd_open without C linkage, so the call goes to the kernel directly.
  exit_fd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  output_fd_ = output_pipe[0];
  errors_fd_ = errors_pipe[0];
  for (const int fd : {output_fd_, errors_fd_}) {
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
}

HelperProcess::~HelperProcess() {
  stop();
  close_fd(exit_fd_);
}

void HelperProcess::read_pipes() {
  char chunk[65536];
  siginfo_t info{};
  while (output_fd_ >= 0) {
    const ssize_t got = ::read(output_fd_, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) break;
    if (got <= 0) {
      close_fd(output_fd_);
      break;
    }
    if (output_.size() + static_cast<std::size_t>(got) > options_.output_limit) {
      output_overflowed_ = true;
      exited_by_itself_ = false;
      end_group(child_state(pid_, info) == ChildState::exited);
      return;
    }
    output_.insert(output_.end(), chunk, chunk + got);
  }
  while (errors_fd_ >= 0) {
    const ssize_t got = ::read(errors_fd_, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) break;
    if (got <= 0) {
      close_fd(errors_fd_);
      break;
    }
    // The rest is read all the same, so that the helper never waits for room in the pipe.
    const std::size_t room = kErrorsKept - std::min(kErrorsKept, errors_.size());
    errors_.append(chunk, std::min(room, static_cast<std::size_t>(got)));
  }
}

void HelperProcess::check_exit() {
  if (done()) return;
  siginfo_t info{};
  switch (child_state(pid_, info)) {
    case ChildState::running:
      return;
    case ChildState::gone:
      forget();
      return;
    case ChildState::exited:
      exited_by_itself_ = info.si_code == CLD_EXITED;
      exit_status_ = info.si_status;
      // All it wrote is in the pipes now; what it started may hold them open for ever.
      read_pipes();
      if (!done()) end_group(true);
      return;
  }
}

void HelperProcess::forget() {
  pid_ = -1;
  close_fd(output_fd_);
  close_fd(errors_fd_);
}

void HelperProcess::stop() {
  check_exit();
  if (done()) return;
  exited_by_itself_ = false;
  end_group(false);
}

void HelperProcess::end_group(bool exited) {
  siginfo_t info{};
  if (!exited) {
    ::kill(-pid_, SIGTERM);
    const auto until = Clock::now() + kGraceBeforeKill;
    while (child_state(pid_, info) == ChildState::running && Clock::now() < until) {
      pollfd exit{exit_fd_, POLLIN, 0};
      ::poll(&exit, exit_fd_ >= 0 ? 1 : 0, exit_fd_ >= 0 ? remaining_ms(until) : kExitCheckMs);
    }
  }
  if (child_state(pid_, info) != ChildState::gone) {
    // Not reaped yet, so the group is still this helper's.
    ::kill(-pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  forget();
}

HelperWaitEnd wait_for_helpers(std::span<HelperProcess* const> helpers, Clock::time_point deadline,
                               int termination_fd,
                               const std::function<bool(const HelperProcess&)>& ready,
                               int display_fd) {
  std::vector<pollfd> fds;
  for (;;) {
    for (HelperProcess* helper : helpers) helper->check_exit();
    if (std::all_of(helpers.begin(), helpers.end(),
                    [&](const HelperProcess* helper) { return ready(*helper); })) {
      return HelperWaitEnd::ready;
    }
    if (Clock::now() >= deadline) return HelperWaitEnd::deadline_passed;

    fds.clear();
    fds.push_back({termination_fd, POLLIN, 0});
    // Only the hang-up: what the server sends meanwhile waits for the event loop.
    fds.push_back({display_fd, POLLRDHUP, 0});
    bool without_exit_fd = false;
    for (const HelperProcess* helper : helpers) {
      if (helper->done()) continue;
      for (const int fd : {helper->output_fd_, helper->errors_fd_, helper->exit_fd_}) {
        if (fd >= 0) fds.push_back({fd, POLLIN, 0});
      }
      without_exit_fd = without_exit_fd || helper->exit_fd_ < 0;
    }
    int timeout = remaining_ms(deadline);
    if (without_exit_fd) timeout = std::min(timeout, kExitCheckMs);
    if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
      return HelperWaitEnd::deadline_passed;  // nothing left to wait with
    }
    if ((fds[0].revents & POLLIN) != 0) return HelperWaitEnd::termination_signal;
    if ((fds[1].revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) return HelperWaitEnd::display_lost;
    for (HelperProcess* helper : helpers) {
      if (!helper->done()) helper->read_pipes();
    }
  }
}

}  // namespace nagiroo::posix
