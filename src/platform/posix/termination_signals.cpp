#include "platform/posix/termination_signals.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace nagiroo::posix {

int catch_termination_signals(int fd) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGHUP);
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  if (fd >= 0) return fd;
  return signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
}

void read_termination_signals(int fd, const std::function<void(int)>& on_signal) {
  signalfd_siginfo info{};
  while (read(fd, &info, sizeof info) == sizeof info) {
    if (on_signal) on_signal(static_cast<int>(info.ssi_signo));
  }
}

}  // namespace nagiroo::posix
