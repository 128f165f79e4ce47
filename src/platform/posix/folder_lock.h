// A folder's lock for the writers that make temporary files in it, and the removal, under that
// lock, of the temporaries that killed writers left behind.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace nagiroo::posix {

// An exclusive lock (flock) on a folder, held while a temporary is made in it or dead ones are
// removed from it, so that a tidy never takes a temporary that a writer is still making. Another
// holder keeps it for a moment at most: it is waited for up to 5 s, no longer. Not held when the
// folder cannot be opened for reading (then nobody can list it to tidy it either) or the wait
// runs out. An empty path stands for the current folder.
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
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
