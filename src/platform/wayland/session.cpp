#include "platform/wayland/session.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/posix/event_loop.h"
#include "platform/wayland/pointer.h"
#include "program/program.h"

namespace nagiroo::wayland {
namespace {

// A Wayland display's name as part of a file name: a path names its socket's file.
std::string display_file_part() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  std::string part = name != nullptr && name[0] != '\0' ? name : "wayland-0";
  const std::size_t slash = part.find_last_of('/');
  if (slash != std::string::npos) part = part.substr(slash + 1);
  return part;
}

}  // namespace

SaverLock::SaverLock() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') {
    path_ = std::string(runtime) + "/nagiroo-saver-" + display_file_part() + ".lock";
  }
}

SaverLock::~SaverLock() {
  if (fd_ >= 0) close(fd_);  // closing lets the lock go
}

bool SaverLock::other_instance_running() {
  if (taken_ || path_.empty()) return false;
  const int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

bool SaverLock::claim_single_instance() {
  if (taken_ || path_.empty()) return true;
  fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) return true;  // without a lock file the guard cannot help, but the saver runs
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    close(fd_);
    fd_ = -1;
    return errno != EWOULDBLOCK;
  }
  taken_ = true;
  return true;
}

void WaylandSession::end_program() {
  ended_ = true;
  pointer_.release_pointer();
  loop_.quit();
}

void WaylandSession::end_by_signal() {
  ended_ = true;
  loop_.quit();
}

bool WaylandSession::finished() const {
  return ended_ || (program_ != nullptr && program_->ended);
}

}  // namespace nagiroo::wayland
