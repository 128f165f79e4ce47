/*
 * Turns three signals into data read from a descriptor, and keeps the first number read in
 * process-wide state, from which the process can later end itself by that signal.
 */
#include "platform/posix/termination_signals.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>

namespace nagiroo::posix {
namespace {

int first_signal_read = 0;

}  // namespace

int catch_termination_signals(int fd) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGHUP);
  // Unblocked, a signal would take its default action instead of waiting for the signalfd.
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  if (fd >= 0) return fd;
  return signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
}

void read_termination_signals(int fd, const std::function<void(int)>& on_signal) {
  signalfd_siginfo info{};
  // The descriptor does not block, so the read fails once no signal is left, which ends the loop.
  while (read(fd, &info, sizeof info) == sizeof info) {
    const int signal = static_cast<int>(info.ssi_signo);
    if (first_signal_read == 0) first_signal_read = signal;
    if (on_signal) on_signal(signal);
  }
}

void end_by_termination_signal() {
  const int signal = first_signal_read;
  if (signal == 0) return;
  // Death by a signal skips the stdio buffers, so they are written out first.
  std::fflush(nullptr);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  // Blocked, it waits; unblocked, it ends the process before sigprocmask returns.
  raise(signal);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  _exit(128 + signal);  // not reached
}

}  // namespace nagiroo::posix
