// A folder's lock for the writers that make temporary files in it, and the removal, under that
// lock, of the temporaries that killed writers left behind.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace nagiroo::posix {

// The name of the lock file FolderLock keeps in a folder while it holds the lock.
inline constexpr std::string_view kLockFileName = ".nagiroo-lock";

// An exclusive lock of a folder, held while a temporary is made in it or dead ones are removed
// from it, so that a tidy never takes a temporary that a writer is still making. The lock is an
// flock on the file kLockFileName in the folder, made for this user alone (mode 0600) and
// removed again when the lock is let go, so no other user can open it, let alone hold it. A
// file of that name that is not this user's plain file is refused, never followed, and so is one
// of this user's that others may open. Another holder keeps it for a moment at most: it is
// waited for up to 5 s, no longer.
//
// Not held when the lock is refused or the wait runs out: then one line on stderr says so, and
// the writer goes on without its tidy. Nor when the folder takes no new file (no permission, a
// read-only or full file system), where the writer's own temporary fails in the same way and
// says so. An empty path stands for the current folder.
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool held() const { return fd_ >= 0; }
  // Why the lock is not held, in words for the user; empty when it is, or when the folder takes
  // no new file.
  const std::string& problem() const { return problem_; }

 private:
  std::filesystem::path file_;
  int fd_ = -1;
  std::string problem_;
};

// The temporaries of one kind of writer: the names it gives them, whether they are plain files
// or folders, and whether the writer holds a flock on each for as long as it lives. Without
// such a lock, every one found under the folder's FolderLock is dead: its writer was killed
// while it held the lock.
struct TemporaryShape {
  std::function<bool(std::string_view name)> named;
  enum class Type { file, folder } type = Type::file;
  bool locked_while_alive = false;
};

// Removes from `folder` (an empty path: the current folder) the dead temporaries of `shape`
// that belong to this user; a folder goes with what it holds. A link is never followed nor
// removed, nor is anything of the other type. Call it under the folder's FolderLock.
void remove_dead_temporaries(const std::filesystem::path& folder, const TemporaryShape& shape);

}  // namespace nagiroo::posix
