#include "platform/headless/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "platform/headless/render_options.h"

namespace nagiroo {
namespace {

std::string errno_text() {
  return std::strerror(errno);
}

mode_t default_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

OutputFile::OutputFile(std::filesystem::path final_path) : final_path_(std::move(final_path)) {
  std::error_code error;
  if (std::filesystem::is_directory(final_path_, error)) {
    throw BadInput("cannot write " + final_path_.string() + ": it is a folder");
  }
  // A device or a pipe (/dev/null, /dev/stdout, a FIFO) is written into as it is: renaming a
  // file over it would replace the device itself.
  struct stat info {};
  if (::stat(final_path_.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    stream_ = std::fopen(final_path_.c_str(), "wb");
    if (stream_ == nullptr) {
      throw BadInput("cannot write " + final_path_.string() + ": " + errno_text());
    }
    return;
  }
  std::filesystem::path folder = final_path_.parent_path();
  if (folder.empty()) folder = ".";
  const std::string pattern =
      (folder / ("." + final_path_.filename().string() + ".XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    throw BadInput("cannot create " + final_path_.string() + ": " + errno_text());
  }
  temp_path_ = name.data();
  ::fchmod(fd, default_file_mode());
  stream_ = ::fdopen(fd, "wb");
  if (stream_ == nullptr) {
    const std::string reason = errno_text();
    ::close(fd);
    ::unlink(temp_path_.c_str());
    throw RenderFailure("cannot write " + final_path_.string() + ": " + reason);
  }
}

OutputFile::~OutputFile() {
  discard();
}

void OutputFile::commit() {
  if (stream_ == nullptr) throw RenderFailure("cannot write " + final_path_.string());
  const bool written = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
  const int saved_errno = errno;
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  if (!written || !closed) {
    errno = written ? errno : saved_errno;
    const std::string reason = errno_text();
    discard();
    throw RenderFailure("cannot write " + final_path_.string() + ": " + reason);
  }
  if (temp_path_.empty()) return;  // written in place
  if (::rename(temp_path_.c_str(), final_path_.c_str()) != 0) {
    const std::string reason = errno_text();
    discard();
    throw RenderFailure("cannot write " + final_path_.string() + ": " + reason);
  }
  temp_path_.clear();
}

void OutputFile::discard() noexcept {
  if (stream_ != nullptr) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  if (!temp_path_.empty()) {
    ::unlink(temp_path_.c_str());
    temp_path_.clear();
  }
}

}  // namespace nagiroo
