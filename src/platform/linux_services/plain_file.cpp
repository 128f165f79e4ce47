#include "platform/linux_services/plain_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/posix/folder_lock.h"
#include "program/translation.h"

namespace nagiroo::linux_entry {
namespace {

// A settings file is a few lines; anything much larger is not one.
constexpr off_t kMaxFileBytes = off_t{64} << 20;

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The temporary files of a rewrite are hidden and say whose they are, so that no file a user
// keeps beside theirs (".xscreensaver.backup", "settings.ini.201224") is ever taken for one.
constexpr std::string_view kTemporaryMark = ".nagiroo-tmp-";
constexpr std::size_t kRandomPart = 6;  // what mkstemp puts in place of XXXXXX

std::string temporary_prefix(std::string_view file) {
  std::string prefix = file.starts_with('.') ? std::string(file) : "." + std::string(file);
  return prefix + std::string(kTemporaryMark);
}

// A name that mkstemp made from temporary_prefix(file) + "XXXXXX".
bool is_temporary_of(std::string_view name, std::string_view file) {
  const std::string prefix = temporary_prefix(file);
  if (name.size() != prefix.size() + kRandomPart || !name.starts_with(prefix)) return false;
  return std::ranges::all_of(name.substr(prefix.size()), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

}  // namespace

std::string errno_text(int error) {
  return std::strerror(error);
}

ReadResult read_plain_file(const std::filesystem::path& path, std::string& text, std::string* why) {
  const auto fail = [&](std::string reason) {
    if (why != nullptr) *why = std::move(reason);
    return ReadResult::failed;
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? ReadResult::absent : fail(errno_text(errno));
  struct stat info {};
  const bool known = ::fstat(fd, &info) == 0;
  const int stat_error = errno;
  if (!known || !S_ISREG(info.st_mode) || info.st_size > kMaxFileBytes) {
    ::close(fd);
    if (!known) return fail(errno_text(stat_error));
    return fail(S_ISREG(info.st_mode) ? tr("it is too large for a settings file")
                                      : tr("it is not a plain file"));
  }
  std::string data;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return fail(errno_text(error));
    }
    data.append(buffer, static_cast<std::size_t>(n));
    if (static_cast<off_t>(data.size()) > kMaxFileBytes) {
      ::close(fd);
      return fail(tr("it is too large for a settings file"));
    }
  }
  ::close(fd);
  text = std::move(data);
  return ReadResult::ok;
}

std::string replace_file(const std::filesystem::path& path, std::string_view text, mode_t mode) {
  std::string temp =
      (path.parent_path() / (temporary_prefix(path.filename().string()) + "XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    const std::string reason = errno_text(errno);
    return fill_in(tr("cannot write into the folder {folder}: {reason}"),
                   {{"folder", path.parent_path().string()}, {"reason", reason}});
  }
  std::string why;
  if (::fchmod(fd, mode) != 0) {
    why = errno_text(errno);
  } else if (!write_all(fd, text) || ::fsync(fd) != 0) {
    why = errno_text(errno);
  }
  if (::close(fd) != 0 && why.empty()) why = errno_text(errno);
  if (why.empty() && ::rename(temp.c_str(), path.c_str()) != 0) why = errno_text(errno);
  if (!why.empty()) {
    ::unlink(temp.c_str());
    return why;
  }
  // Make the rename itself durable.
  const int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

// The file a save writes: `path` itself, or the file a chain of symbolic links ends at, also
// when that file does not exist yet. Empty, with the reason in `why`, for a loop.
std::filesystem::path link_target(const std::filesystem::path& path, std::string& why) {
  std::filesystem::path target = path;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(target, ec)) return target;
    const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
    if (ec) {
      why = ec.message();
      return {};
    }
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  why = errno_text(ELOOP);
  return {};
}

void remove_leftover_temporaries(const std::filesystem::path& file) {
  const std::string own = file.filename().string();
  posix::remove_dead_temporaries(
      file.parent_path(), {[&own](std::string_view name) { return is_temporary_of(name, own); },
                           posix::TemporaryShape::Type::file, false});
}

}  // namespace nagiroo::linux_entry
