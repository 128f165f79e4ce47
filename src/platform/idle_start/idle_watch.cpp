/*
 * Runs the saver as a child process whenever the session has been idle long enough. One source of
 * idleness is chosen at the start; a single poll loop then waits on the termination signals, that
 * source, the session bus and the running saver. While a saver runs the source is not asked, and
 * when it has ended the source is armed anew. The loop ends on a signal or with the session, and
 * takes a running saver down with it.
 */
#include "platform/idle_start/idle_watch.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/idle_start/screen_saver_service.h"
#include "platform/idle_start/session_bus.h"
#include "platform/idle_start/session_sources.h"
#include "platform/idle_start/x11_idle.h"
#include "platform/linux_services/plain_file.h"
#include "platform/posix/termination_signals.h"
#include "program/translation.h"

extern char** environ;

namespace nagiroo::idle_start {
namespace {

void say(const std::string& line) {
  std::fprintf(stderr, "nagiroo: %s\n", line.c_str());
}

// A variable that is set but empty counts as unset.
bool set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

// Where idleness comes from, and what holds the saver off besides what the source honours.
struct Session {
  // Declared first so that it is destroyed last: the service and the GNOME source both keep a
  // reference to the bus.
  std::unique_ptr<SessionBus> bus;
  std::unique_ptr<ScreenSaverService> service;  // on X11 only
  std::unique_ptr<IdleSource> source;
  // True when the source itself asks over the bus, so that losing the bus ends the watch.
  bool gnome = false;
};

enum class Found { source, other_saver, nothing };

// Tries Wayland, then GNOME over the bus, then X11, and keeps the first that opens. The order
// matters because a Wayland session often sets DISPLAY too, for X11 programs.
Found find_source(Session& session, std::chrono::milliseconds threshold) {
  session.bus = SessionBus::open();
  // libwayland finds a socket name only in $XDG_RUNTIME_DIR, and says so on standard error.
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // `wayland` is dereferenced only after set() has shown that it is neither null nor empty. An
  // absolute socket path does without the runtime folder.
  if (set("WAYLAND_DISPLAY") && (wayland[0] == '/' || set("XDG_RUNTIME_DIR"))) {
    if ((session.source = open_wayland_source(threshold))) return Found::source;
  }
  if (session.bus) {
    if ((session.source = open_gnome_source(*session.bus, threshold))) {
      session.gnome = true;
      return Found::source;
    }
  }
  if (!set("DISPLAY")) return Found::nothing;
  X11Session x11 = open_x11_session(threshold);
  if (x11.xscreensaver_runs) {
    say(
        tr("XScreenSaver runs in this session and starts the screen savers, so nagiroo --idle "
           "leaves it to it"));
    return Found::other_saver;
  }
  if (!x11.source) return Found::nothing;
  if (session.bus) {
    ScreenSaverService::Claim claim = ScreenSaverService::Claim::failed;
    session.service = std::make_unique<ScreenSaverService>(*session.bus, claim);
    if (claim == ScreenSaverService::Claim::taken_by_another) {
      say(
          tr("another screen saver owns org.freedesktop.ScreenSaver on the session bus, so "
             "nagiroo --idle leaves it to that one"));
      return Found::other_saver;
    }
    // Dropped, so that the loop's test for a service sees none instead of one that no player can
    // reach.
    if (claim == ScreenSaverService::Claim::failed) session.service.reset();
  }
  if (!session.service) {
    say(
        tr("no session bus: programs that ask the screen to stay on (such as video players) "
           "cannot hold off the saver"));
  }
  session.source = std::move(x11.source);
  return Found::source;
}

// The saver, as a child that gets the signals the watch blocks.
pid_t start_saver(const std::filesystem::path& saver) {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A spawned program inherits the signal mask. With SIGTERM still blocked, the saver would not
  // react to the one sent at the end of the watch, and the waitpid after it would go on waiting.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  std::string program = saver.string();
  std::string mode = "/s";
  char* argv[] = {program.data(), mode.data(), nullptr};
  pid_t pid = -1;
  // posix_spawn returns the error number itself and does not report through errno; it also takes
  // the path as it is, without searching PATH.
  const int error = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    say(fill_in(tr("cannot start {program}: {reason}"),
                {{"program", program}, {"reason", linux_entry::errno_text(error)}}));
    return -1;
  }
  return pid;
}

// The descriptor becomes readable when the process ends, which lets poll wait for the child. -1
// when the kernel has no such call.
int pidfd_of(pid_t pid) {
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

}  // namespace

int watch_and_start(std::chrono::milliseconds threshold, const std::filesystem::path& saver) {
  const int signals = posix::catch_termination_signals(-1);
  Session session;
  switch (find_source(session, threshold)) {
    case Found::other_saver:
      return 0;
    case Found::nothing:
      say(
          tr("this session tells no program how long its user has been idle (no "
             "ext-idle-notify-v1 or org_kde_kwin_idle on Wayland, no "
             "org.gnome.Mutter.IdleMonitor, no X display with MIT-SCREEN-SAVER)"));
      return 1;
    case Found::source:
      break;
  }
  IdleSource& source = *session.source;
  // Has to come before the first check: the Wayland source asks for its notification only here.
  source.arm();
  pid_t saver_pid = -1;
  int saver_fd = -1;
  bool ending = false;
  while (!ending) {
    int timeout = -1;
    if (saver_pid < 0) {
      const IdleCheck check = source.check();
      // No wait of its own is needed for the end of an inhibition: the message that ends it
      // arrives on the polled bus and brings the loop round again.
      const bool held_off = session.service && session.service->inhibited();
      if (check.idle && !held_off) {
        saver_pid = start_saver(saver);
        if (saver_pid < 0) return 1;
        saver_fd = pidfd_of(saver_pid);
        // Back to the top, so that the poll set is built with the new saver in it.
        continue;
      }
      timeout = static_cast<int>(check.ask_again_in.count());
    }
    std::vector<pollfd> watched{{signals, POLLIN, 0}};
    if (source.fd() >= 0) watched.push_back({source.fd(), POLLIN, 0});
    if (session.bus) {
      watched.push_back({session.bus->fd(), session.bus->events(), 0});
      const int bus_timeout = session.bus->timeout_ms();
      // -1 means no limit, so a plain minimum would pick it wrongly: -1 and 4200 give 4200, and so
      // do 30000 and 4200.
      if (bus_timeout >= 0) timeout = timeout < 0 ? bus_timeout : std::min(timeout, bus_timeout);
    }
    // Without a pidfd (an old kernel) the saver is looked for once a second.
    if (saver_pid >= 0 && saver_fd >= 0) watched.push_back({saver_fd, POLLIN, 0});
    if (saver_pid >= 0 && saver_fd < 0) timeout = 1000;
    // After EINTR the loop carries on: the entries were made this turn with revents 0, so the scan
    // below finds nothing to do.
    if (poll(watched.data(), watched.size(), timeout) < 0 && errno != EINTR) return 1;
    // Only signals and the source are handled here. The bus and the saver are looked at below on
    // every turn, whatever woke the poll.
    for (const pollfd& entry : watched) {
      if (entry.revents == 0) continue;
      if (entry.fd == signals) {
        posix::read_termination_signals(signals, nullptr);
        ending = true;
      } else if (entry.fd == source.fd()) {
        if ((entry.revents & (POLLHUP | POLLERR)) != 0 || !source.dispatch()) {
          // The session has ended.
          ending = true;
        }
      }
    }
    if (session.bus && !session.bus->process()) {
      // GNOME's idle time comes over the bus: without it the session has ended.
      if (session.gnome) break;
      // The service goes first, since its destructor still uses the bus. The watch goes on without
      // inhibitions.
      session.service.reset();
      session.bus.reset();
    }
    if (saver_pid >= 0) {
      int status = 0;
      // Gives 0 while the saver still runs; once it has ended, this call also reaps it.
      if (waitpid(saver_pid, &status, WNOHANG) == saver_pid) {
        saver_pid = -1;
        if (saver_fd >= 0) close(saver_fd);
        saver_fd = -1;
        // Counts the threshold from the saver's end, so the idle time that passed while it ran
        // does not start the next one at once.
        source.arm();
      }
    }
  }
  if (saver_pid >= 0) {
    kill(saver_pid, SIGTERM);
    waitpid(saver_pid, nullptr, 0);
  }
  if (saver_fd >= 0) close(saver_fd);
  posix::end_by_termination_signal();
  return 0;
}

}  // namespace nagiroo::idle_start
