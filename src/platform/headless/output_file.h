// An output file that only appears under its name once it is complete.
#pragma once

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace nagiroo {

// A failure while rendering or writing; the program exits with code 1.
class RenderFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes go to a hidden temporary file beside the final one; `commit` renames it into place.
// Destroyed without a commit, the temporary file is removed and the final name left as it was.
// A final name that is a device or a pipe (/dev/null, /dev/stdout) is written in place.
class OutputFile {
 public:
  // Throws BadInput when the file cannot be created there (no such folder, no permission, the
  // name is a folder).
  explicit OutputFile(std::filesystem::path final_path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::FILE* stream() { return stream_; }
  const std::filesystem::path& path() const { return final_path_; }

  // Flushes, closes and renames; throws RenderFailure when any of it fails.
  void commit();

 private:
  void discard() noexcept;

  std::filesystem::path final_path_;
  std::filesystem::path temp_path_;
  std::FILE* stream_ = nullptr;
};

}  // namespace nagiroo
