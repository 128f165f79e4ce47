#include "platform/posix/folder_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>

#include "program/translation.h"

namespace nagiroo::posix {
namespace {

std::filesystem::path folder_or_current(const std::filesystem::path& folder) {
  return folder.empty() ? "." : folder;
}

// What became of one try at the lock file.
enum class LockTry { held, busy, again, not_ours, open_to_others, unwritable };

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens the lock file, made for this user alone when it is not there, and tries its flock once.
// A file that is not this user's plain file is refused, as is one of this user's that others may
// open (only this user or root can have widened it).
LockTry try_lock(const std::filesystem::path& file, int& fd) {
  constexpr int kOpen = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  // Not O_CREAT first: in a sticky folder the system refuses that for another user's file.
  fd = ::open(file.c_str(), kOpen);
  if (fd < 0 && errno == ENOENT) {
    fd = ::open(file.c_str(), kOpen | O_CREAT | O_EXCL, 0600);
    if (fd < 0 && errno == EEXIST) return LockTry::again;
    if (fd < 0 && errno != ELOOP) return LockTry::unwritable;
  }
  if (fd < 0) return errno == EINTR || errno == ENOENT ? LockTry::again : LockTry::not_ours;
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid()) {
    return LockTry::not_ours;
  }
  if (opened.st_nlink == 0) return LockTry::again;  // its holder removed it as it let go
  if ((opened.st_mode & 077) != 0) return LockTry::open_to_others;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    return errno == EWOULDBLOCK || errno == EINTR ? LockTry::busy : LockTry::not_ours;
  }
  // A holder removes the file as it lets go: a lock on a file no longer under the name is none.
  struct stat named {};
  if (::lstat(file.c_str(), &named) != 0 || !same_file(named, opened)) return LockTry::again;
  return LockTry::held;
}

void say_not_locked(const std::filesystem::path& folder, const std::string& reason) {
  const std::string line = fill_in(tr("cannot lock {folder}: {reason}; leftover temporary files "
                                      "there were not removed"),
                                   {{"folder", folder.string()}, {"reason", reason}});
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, line.c_str());
}

}  // namespace

FolderLock::FolderLock(const std::filesystem::path& folder)
    : file_(folder_or_current(folder) / kLockFileName) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    const LockTry outcome = try_lock(file_, fd_);
    if (outcome == LockTry::held) return;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (outcome == LockTry::unwritable) return;
    if (outcome == LockTry::not_ours) {
      problem_ =
          fill_in(tr("{file} is not a plain file of this user's"), {{"file", file_.string()}});
      break;
    }
    if (outcome == LockTry::open_to_others) {
      problem_ = fill_in(tr("{file} can be opened by other users"), {{"file", file_.string()}});
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      problem_ =
          fill_in(tr("another program kept {file} locked for 5 s"), {{"file", file_.string()}});
      break;
    }
    if (outcome == LockTry::busy) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  say_not_locked(folder_or_current(folder), problem_);
}

FolderLock::~FolderLock() {
  if (fd_ < 0) return;
  // Removed while still held, so whoever waits on it tries again and makes a new one.
  ::unlink(file_.c_str());
  ::close(fd_);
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
