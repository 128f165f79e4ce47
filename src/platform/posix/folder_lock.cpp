/*
 * Holds a flock on the folder's own descriptor, and sweeps a folder for leftover temporaries. The
 * sweep narrows the entries by name, then by type and owner, and, where writers lock their
 * temporaries, by whether that lock can be taken. It does not take the folder's lock itself, so
 * the caller keeps a FolderLock around it.
 */
#include "platform/posix/folder_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

namespace nagiroo::posix {
namespace {

std::filesystem::path folder_or_current(const std::filesystem::path& folder) {
  return folder.empty() ? "." : folder;
}

}  // namespace

FolderLock::FolderLock(const std::filesystem::path& folder)
    : fd_(::open(folder_or_current(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (fd_ < 0) return;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // A blocking flock() has no timeout, so the lock is tried every 10 ms until the deadline. Errors
  // other than a busy lock or an interruption give up at once, with held_ still false.
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  held_ = true;
}

FolderLock::~FolderLock() {
  // Closing the descriptor also releases the lock.
  if (fd_ >= 0) ::close(fd_);
}

void remove_dead_temporaries(const std::filesystem::path& folder, const TemporaryShape& shape) {
  const std::filesystem::path place = folder_or_current(folder);
  DIR* listing = ::opendir(place.c_str());
  if (listing == nullptr) return;
  const int dir = ::dirfd(listing);
  const bool files = shape.type == TemporaryShape::Type::file;
  while (const dirent* entry = ::readdir(listing)) {
    const char* name = entry->d_name;
    if (!shape.named(name)) continue;
    // Looked at before it is opened: a link is never followed, a device never opened.
    struct stat named {};
    if (::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !(files ? S_ISREG(named.st_mode) : S_ISDIR(named.st_mode)) || named.st_uid != ::geteuid()) {
      continue;
    }
    int fd = -1;
    if (shape.locked_while_alive) {
      // O_NONBLOCK keeps the open from hanging if the name has become a FIFO since it was looked
      // at.
      fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) continue;
      struct stat opened {};
      // Its lock free: the writer that made it is gone. Removed only if the name still is that
      // one; the lock is kept until it is.
      const bool dead = ::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev &&
                        opened.st_ino == named.st_ino && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
      if (!dead) {
        ::close(fd);
        continue;
      }
    }
    if (files) {
      ::unlinkat(dir, name, 0);
    } else {
      std::error_code error;
      // Errors are dropped: what cannot be removed stays for a later sweep.
      std::filesystem::remove_all(place / name, error);
    }
    if (fd >= 0) ::close(fd);
  }
  ::closedir(listing);
}

}  // namespace nagiroo::posix
