/*
 * Gives a regular output file its final name only once its data is completely written: the data
 * goes into a temporary beside the target, commit closes and renames it, and destruction without a
 * commit unlinks it. An existing target that is not a regular file is opened in place instead, and
 * its writes poll, so that a stop flag can end a wait. Temporaries in shared folders are locked
 * while in use, which lets a tidy tell them from those a killed run left behind. StoppableOutput
 * offers the same stoppable writing as a stream buffer.
 */
#include "platform/headless/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/headless/render_options.h"
#include "platform/posix/folder_lock.h"
#include "program/translation.h"

namespace nagiroo {
namespace {

// Call it before anything else that may change errno; callers store the text before they translate
// or clean up.
std::string errno_text() {
  return std::strerror(errno);
}

mode_t default_file_mode() {
  // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// The FILE of an output written in place: its writes go through write_until_stopped.
struct InPlaceOutput {
  int fd;
  const std::atomic<bool>* stop;
};

extern "C" ssize_t write_in_place(void* cookie, const char* data, std::size_t size) {
  const auto* out = static_cast<InPlaceOutput*>(cookie);
  // 0 tells stdio that the write failed; errno says why.
  return write_until_stopped(out->fd, {data, size}, out->stop) ? static_cast<ssize_t>(size) : 0;
}

extern "C" int close_in_place(void* cookie) {
  auto* out = static_cast<InPlaceOutput*>(cookie);
  // stdio calls this from fclose. The result is kept across the delete, so that a failed close
  // still reaches commit; the cookie is gone afterwards.
  const int closed = ::close(out->fd);
  delete out;
  return closed;
}

constexpr std::string_view kOutputFileMarker = ".nagiroo-render-";
constexpr std::string_view kFrameFolderPrefix = ".nagiroo-render-frames-";
constexpr std::string_view kRandomPattern = "XXXXXX";

// The six characters mkstemp and mkdtemp put in place of XXXXXX.
bool is_random_part(std::string_view text) {
  return text.size() == kRandomPattern.size() && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
         });
}

}  // namespace

std::string cannot_write(const std::filesystem::path& file, const std::string& reason) {
  return fill_in(tr("cannot write {file}: {reason}"),
                 {{"file", file.string()}, {"reason", reason}});
}

// For out.gif, a matching temporary looks like .out.gif.nagiroo-render-a1B2c3. The marker is
// looked for at its fixed distance from the end, so the output's own name may contain anything.
bool is_temporary_name(std::string_view name, TemporaryKind kind) {
  const std::size_t random = kRandomPattern.size();
  if (kind == TemporaryKind::frame_folder) {
    return name.size() == kFrameFolderPrefix.size() + random &&
           name.starts_with(kFrameFolderPrefix) &&
           is_random_part(name.substr(kFrameFolderPrefix.size()));
  }
  // A dot, at least one character of the output's name, the marker, the six.
  if (name.size() < 2 + kOutputFileMarker.size() + random || name.front() != '.') return false;
  const std::string_view marker =
      name.substr(name.size() - random - kOutputFileMarker.size(), kOutputFileMarker.size());
  return marker == kOutputFileMarker && is_random_part(name.substr(name.size() - random));
}

std::string temporary_pattern(TemporaryKind kind, std::string_view output_name) {
  if (kind == TemporaryKind::frame_folder) {
    return std::string(kFrameFolderPrefix) + std::string(kRandomPattern);
  }
  // With a NAME_MAX of 255, this leaves 255 - 1 - 16 - 6 = 232 bytes for the output's name; a
  // longer one is cut so that the temporary can still be created.
  const std::size_t room = NAME_MAX - 1 - kOutputFileMarker.size() - kRandomPattern.size();
  std::size_t length = std::min(output_name.size(), room);
  // Not inside a UTF-8 character.
  while (length > 0 && length < output_name.size() &&
         (static_cast<unsigned char>(output_name[length]) & 0xC0) == 0x80) {
    --length;
  }
  return "." + std::string(output_name.substr(0, length)) + std::string(kOutputFileMarker) +
         std::string(kRandomPattern);
}

void remove_dead_temporaries(const std::filesystem::path& folder, TemporaryKind kind) {
  posix::remove_dead_temporaries(
      folder, {[kind](std::string_view name) { return is_temporary_name(name, kind); },
               kind == TemporaryKind::output_file ? posix::TemporaryShape::Type::file
                                                  : posix::TemporaryShape::Type::folder,
               true});
}

int hold_lock(int fd) {
  // An flock belongs to the open file, which duplicates share, so the lock lasts after stdio
  // closes the original descriptor. commit needs that: it closes the stream before the rename.
  const int lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (lock < 0) return -1;
  if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
    ::close(lock);
    return -1;
  }
  return lock;
}

// Writes all of the data or returns false with the cause in errno; a stop reads as EINTR.
bool write_until_stopped(int fd, std::string_view data, const std::atomic<bool>* stop) {
  while (!data.empty()) {
    if (stop != nullptr && stop->load()) {
      errno = EINTR;
      return false;
    }
    pollfd ready{fd, POLLOUT, 0};
    // Waiting at most 100 ms at a time brings the loop back to the stop test even when no signal
    // interrupts the poll. A timeout and an interrupted poll both just try again.
    const int polled = ::poll(&ready, 1, 100);
    if (polled < 0 && errno != EINTR) return false;
    if (polled <= 0) continue;
    // A pipe takes up to PIPE_BUF bytes at once whenever it says it can take any.
    const ssize_t written = ::write(fd, data.data(), std::min<std::size_t>(data.size(), PIPE_BUF));
    if (written < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

StoppableOutput::StoppableOutput(int fd, const std::atomic<bool>* stop)
    : fd_(fd), stop_(stop), buffer_(std::size_t{1} << 16) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

StoppableOutput::~StoppableOutput() {
  // The result is lost here, so a caller that must know of a failure has to flush first.
  drain();
}

bool StoppableOutput::drain() {
  const std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  // Resetting the pointers leaves the bytes in place, so pending stays valid for the write. After
  // a failure those bytes are dropped, not sent again by the next drain.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return write_until_stopped(fd_, pending, stop_);
}

StoppableOutput::int_type StoppableOutput::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  // An eof argument asks for a flush without a character to store; not_eof then turns it into a
  // value that means success.
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int StoppableOutput::sync() {
  return drain() ? 0 : -1;
}

// Renaming onto a link would replace the link itself, so the file at its end is looked up first. A
// target that does not exist yet is returned as it is and can be created.
std::filesystem::path resolve_links(const std::filesystem::path& path) {
  std::filesystem::path target = path;
  // The limit ends circles such as a to b to a, which are reported as ELOOP.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code error;
    if (!std::filesystem::is_symlink(target, error)) return target;
    const std::filesystem::path next = std::filesystem::read_symlink(target, error);
    if (error) {
      throw BadInput(fill_in(tr("cannot follow the link {file}: {reason}"),
                             {{"file", target.string()}, {"reason", error.message()}}));
    }
    // A relative link counts from the folder that holds it: /a/link pointing to b/x leads to
    // /a/b/x.
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  throw BadInput(cannot_write(path, std::strerror(ELOOP)));
}

OutputFile::OutputFile(std::filesystem::path final_path, const std::atomic<bool>* stop,
                       OutputFolder place)
    : final_path_(std::move(final_path)) {
  std::error_code error;
  if (std::filesystem::is_directory(final_path_, error)) {
    throw BadInput(
        fill_in(tr("cannot write {file}: it is a folder"), {{"file", final_path_.string()}}));
  }
  // A device or a pipe (/dev/null, /dev/stdout, a FIFO) is written into as it is: renaming a
  // file over it would replace the device itself. Opened by its own name, as some of them
  // are links that only the system can follow (/dev/stdout on a pipe).
  struct stat info {};
  if (::stat(final_path_.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    target_path_ = final_path_;
    open_in_place(stop);
    return;
  }
  target_path_ = resolve_links(final_path_);
  std::filesystem::path folder = target_path_.parent_path();
  if (folder.empty()) folder = ".";
  std::optional<posix::FolderLock> folder_lock;
  // The folder lock lasts until the constructor returns, so it covers the tidy, the creation of
  // the temporary and the taking of its own lock.
  if (place == OutputFolder::shared) {
    folder_lock.emplace(folder);
    if (folder_lock->held()) remove_dead_temporaries(folder, TemporaryKind::output_file);
  }
  // The temporary sits in the target's folder because rename cannot cross file systems.
  const std::string pattern =
      (folder / temporary_pattern(TemporaryKind::output_file, target_path_.filename().string()))
          .string();
  // mkstemp writes the chosen name into its argument, so it needs a writable, null-terminated
  // copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    const std::string reason = errno_text();
    throw BadInput(fill_in(tr("cannot create {file}: {reason}"),
                           {{"file", final_path_.string()}, {"reason", reason}}));
  }
  temp_path_ = name.data();
  if (place == OutputFolder::shared) temp_lock_ = hold_lock(fd);
  ::fchmod(fd, default_file_mode());
  stream_ = ::fdopen(fd, "wb");
  if (stream_ == nullptr) {
    const std::string reason = errno_text();
    ::close(fd);
    // The destructor does not run after a throwing constructor, so the temporary has to be removed
    // here.
    discard();
    throw RenderFailure(cannot_write(final_path_, reason));
  }
}

// Opening a pipe for writing waits until a program opens it for reading, for ever if none
// does; so it is opened without waiting, and tried again for a while.
void OutputFile::open_in_place(const std::atomic<bool>* stop) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(kPipeReaderWaitSeconds);
  int fd = -1;
  for (;;) {
    fd = ::open(target_path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) break;
    // ENXIO means that the pipe has no reader yet, so it is worth another try; other errors end
    // the attempt.
    if (errno != ENXIO && errno != EINTR) {
      throw BadInput(cannot_write(final_path_, errno_text()));
    }
    if (stop != nullptr && stop->load()) {
      throw RenderFailure(fill_in(tr("stopped while waiting for a reader of {file}"),
                                  {{"file", final_path_.string()}}));
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      throw BadInput(fill_in(
          tr("cannot write {file}: no program opened the pipe for reading within {seconds} s"),
          {{"file", final_path_.string()}, {"seconds", std::to_string(kPipeReaderWaitSeconds)}}));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  // Writes wait for a slow reader, but never past a stop.
  auto* cookie = new InPlaceOutput{fd, stop};
  // On success the stream owns the cookie and frees it through close_in_place; on failure that has
  // to be done by hand.
  stream_ = ::fopencookie(cookie, "w", {nullptr, &write_in_place, nullptr, &close_in_place});
  if (stream_ == nullptr) {
    const std::string reason = errno_text();
    close_in_place(cookie);
    throw RenderFailure(cannot_write(final_path_, reason));
  }
}

OutputFile::~OutputFile() {
  discard();
}

void OutputFile::commit() {
  if (stream_ == nullptr) {
    throw RenderFailure(fill_in(tr("cannot write {file}"), {{"file", final_path_.string()}}));
  }
  // ferror also catches a write that failed earlier, when stdio emptied its buffer between two
  // frames.
  const bool written = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
  const int saved_errno = errno;
  const bool closed = std::fclose(stream_) == 0;
  // fclose releases the stream even when it fails, so the pointer is cleared before discard could
  // close it again.
  stream_ = nullptr;
  if (!written || !closed) {
    // Reports the first failure: if the flush failed, its errno was saved before fclose could
    // change it.
    errno = written ? errno : saved_errno;
    const std::string reason = errno_text();
    discard();
    throw RenderFailure(cannot_write(final_path_, reason));
  }
  if (temp_path_.empty()) return;  // written in place
  if (::rename(temp_path_.c_str(), target_path_.c_str()) != 0) {
    const std::string reason = errno_text();
    discard();
    throw RenderFailure(cannot_write(final_path_, reason));
  }
  // With the path cleared, a later discard leaves the finished file alone.
  temp_path_.clear();
  release_lock();
}

// Once the temporary's name is gone, so that no tidy ever finds it unlocked.
void OutputFile::release_lock() noexcept {
  if (temp_lock_ >= 0) ::close(temp_lock_);
  temp_lock_ = -1;
}

// Can run again without effect, since each step clears what it released. For an output written in
// place there is no temporary, so it merely closes the stream.
void OutputFile::discard() noexcept {
  if (stream_ != nullptr) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  if (!temp_path_.empty()) {
    ::unlink(temp_path_.c_str());
    temp_path_.clear();
  }
  release_lock();
}

}  // namespace nagiroo
