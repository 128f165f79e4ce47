// An output file that only appears under its name once it is complete.
#pragma once

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace nagiroo {

// A failure while rendering or writing; the program exits with code 1.
class RenderFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "cannot write FILE: REASON" in the user's language, for a write that failed.
std::string cannot_write(const std::filesystem::path& file, const std::string& reason);

// The hidden temporaries the program makes beside its outputs, each locked (flock) by the run
// that writes it for as long as it exists, so that one nobody holds is a killed run's leftover:
//   output_file    .NAME.nagiroo-render-XXXXXX, the file NAME being written
//   frame_folder   .nagiroo-render-frames-XXXXXX, the frames of a --png-dir run
// (XXXXXX six letters or digits). A run removes the dead ones of its kind where it writes.
enum class TemporaryKind { output_file, frame_folder };

// Whether `name` has the form of a temporary of `kind`, exactly.
bool is_temporary_name(std::string_view name, TemporaryKind kind);

// The name pattern for mkstemp or mkdtemp of a temporary of `kind`; an output_file's takes the
// output's file name (shortened when the whole would be too long for a name).
std::string temporary_pattern(TemporaryKind kind, std::string_view output_name = {});

// Removes the temporaries of `kind` in `folder` that belong to this user and that no process
// holds: plain files for output_file, folders (with what they hold) for frame_folder; never a
// link. Call it under the folder's posix::FolderLock, which a temporary is made and locked
// under too, so that a tidy never sees one between its creation and its lock.
void remove_dead_temporaries(const std::filesystem::path& folder, TemporaryKind kind);

// A descriptor of its own that holds an exclusive flock on the file or folder `fd` is open on
// until it is closed, also after `fd` is; -1 when the lock cannot be had.
int hold_lock(int fd);

// Where an output is written: into a folder others may use too (its temporary is locked and
// the dead temporaries of killed runs are removed first), or into a temporary folder of this
// run's own (neither is needed).
enum class OutputFolder { shared, own_temporary };

// Writes go to a hidden temporary file beside the final one; `commit` renames it into place.
// Destroyed without a commit, the temporary file is removed and the final name left as it was.
// A final name that is a symbolic link is written through: the file it names is replaced (or
// created, in the link's folder of choice) and the link stays. A device or a pipe (/dev/null,
// /dev/stdout, a FIFO) is written in place.
class OutputFile {
 public:
  // Throws BadInput when the file cannot be created there (no such folder, no permission, the
  // name is a folder, a link loop, a pipe that no program opens
  // for reading within kPipeReaderWaitSeconds).
  // While it waits for a pipe's reader, `stop` becoming true ends the wait with RenderFailure.
  explicit OutputFile(std::filesystem::path final_path, const std::atomic<bool>* stop = nullptr,
                      OutputFolder place = OutputFolder::shared);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::FILE* stream() { return stream_; }
  const std::filesystem::path& path() const { return final_path_; }

  // Flushes, closes and renames; throws RenderFailure when any of it fails.
  void commit();

 private:
  void open_in_place(const std::atomic<bool>* stop);
  void discard() noexcept;
  void release_lock() noexcept;

  std::filesystem::path final_path_;
  std::filesystem::path target_path_;  // the file a link names, else final_path_
  std::filesystem::path temp_path_;
  std::FILE* stream_ = nullptr;
  int temp_lock_ = -1;  // held from the temporary's creation until it is renamed or removed
};

// Writes all of `data` to `fd` in pieces a pipe takes without waiting, each once `fd` can take
// it, so `stop` becoming true ends a wait for a reader that reads nothing. False, with errno
// (EINTR when stopped), when not all was written.
bool write_until_stopped(int fd, std::string_view data, const std::atomic<bool>* stop);

// A stream buffer over a file descriptor that writes through write_until_stopped: standard
// output for the trace.
class StoppableOutput final : public std::streambuf {
 public:
  StoppableOutput(int fd, const std::atomic<bool>* stop);
  ~StoppableOutput() override;

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool drain();
  int fd_;
  const std::atomic<bool>* stop_;
  std::vector<char> buffer_;
};

// How long an output pipe may wait for a program to read it.
inline constexpr int kPipeReaderWaitSeconds = 10;

// The file `path` stands for: itself, or the end of its chain of symbolic links, which need not
// exist. Throws BadInput for a loop.
std::filesystem::path resolve_links(const std::filesystem::path& path);

}  // namespace nagiroo
