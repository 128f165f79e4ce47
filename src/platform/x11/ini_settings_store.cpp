/*
 * Reads and changes single values in INI text and keeps that text in one file per application.
 * Lookup and rewriting share the same line parser, so both agree on what counts as a header or an
 * entry. Reading falls back to the caller's default when the file or the key cannot be had. Saving
 * checks its arguments, loads the old text, edits it in memory and swaps in a new file; nothing is
 * cached between calls.
 */
#include "platform/x11/ini_settings_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace nagiroo::x11 {
namespace {

constexpr std::string_view kFileName = "settings.ini";

// '\r' counts as blank because split_lines leaves it on the lines of a CRLF file; without this it
// would end up in values.
std::string_view trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Folds ASCII letters only, whatever the locale: "Sound" matches "SOUND", while bytes outside A-Z
// must be equal.
bool same_name(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

// A line split into its parts. Lines that are neither a section header nor "key=value" (blank
// lines, comments, junk) are kept as they are and otherwise ignored.
struct IniLine {
  // All the views point into the text given to parse_line, which must outlive this struct.
  std::string_view raw;
  std::optional<std::string_view> section;  // the name of a "[name]" line
  std::optional<std::string_view> key;      // the key of a "key=value" line
  std::string_view value;
};

IniLine parse_line(std::string_view raw) {
  IniLine line{raw, std::nullopt, std::nullopt, {}};
  const std::string_view body = trim(raw);
  if (body.empty() || body.front() == ';' || body.front() == '#') return line;
  if (body.front() == '[') {
    const auto close = body.find(']');
    // `close` counts from the '[', so "[ab]" has it at 3 and the name is 2 characters long. Text
    // after the ']' is ignored.
    if (close != std::string_view::npos) line.section = trim(body.substr(1, close - 1));
    return line;
  }
  // The first '=' splits the line, so "a=b=c" is key "a" with value "b=c".
  const auto equals = body.find('=');
  if (equals == std::string_view::npos) return line;
  line.key = trim(body.substr(0, equals));
  line.value = trim(body.substr(equals + 1));
  return line;
}

// A final newline does not start another line: "a\n" gives one line, "a\n\n" gives "a" and an
// empty one.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    if (end == std::string_view::npos) {
      lines.push_back(text);
      break;
    }
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool plain_text(std::string_view s) {
  return std::ranges::none_of(s, [](char c) { return c == '\n' || c == '\r' || c == '\0'; });
}

// Accepts only keys that parse_line would give back unchanged; one starting with ';', for example,
// would be read as a comment and never found again. The emptiness test comes first because front()
// needs a character.
bool usable_key(std::string_view key) {
  return !trim(key).empty() && trim(key) == key && plain_text(key) &&
         key.find('=') == std::string_view::npos && key.front() != '[' && key.front() != ';' &&
         key.front() != '#';
}

bool usable_section(std::string_view section) {
  return !section.empty() && trim(section) == section && plain_text(section) &&
         section.find(']') == std::string_view::npos;
}

enum class ReadResult { ok, absent, failed };

// A settings file is a few lines; anything much larger is not one.
constexpr off_t kMaxFileBytes = off_t{64} << 20;

// Reads a plain file only: a named pipe would block the start for ever and a device such as
// /dev/zero would never end, so both count as unreadable.
ReadResult read_file(const std::filesystem::path& path, std::string& text) {
  // O_NONBLOCK lets the open of a named pipe return at once, so that the fstat check below can
  // refuse it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // Only a missing file is `absent`. Anything else, such as a denied permission, must be `failed`,
  // because save_setting starts a new file on `absent`.
  if (fd < 0) return errno == ENOENT ? ReadResult::absent : ReadResult::failed;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxFileBytes) {
    ::close(fd);
    return ReadResult::failed;
  }
  std::string data;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return ReadResult::failed;
    }
    data.append(buffer, static_cast<std::size_t>(n));
    // Checked again while reading, since the file can grow after fstat.
    if (static_cast<off_t>(data.size()) > kMaxFileBytes) {
      ::close(fd);
      return ReadResult::failed;
    }
  }
  ::close(fd);
  text = std::move(data);
  return ReadResult::ok;
}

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

// Replaces `path` by a file holding `text`: temporary file beside it, fsync, rename.
bool replace_file(const std::filesystem::path& path, std::string_view text, mode_t mode) {
  // The temporary file sits beside the target because rename cannot cross file systems. mkstemp
  // replaces the X's in `temp` itself, which is then the name to rename or unlink.
  std::string temp = path.string() + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  // mkstemp creates the file with mode 0600, hence the fchmod. The fsync must precede the rename,
  // or a crash could leave the final name on data that never reached the disk.
  bool ok = ::fchmod(fd, mode) == 0 && write_all(fd, text) && ::fsync(fd) == 0;
  // close comes first in the expression so that it runs even when an earlier step failed.
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable.
  const int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace

std::filesystem::path config_home() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::filesystem::path(home) / ".config";
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return std::filesystem::path(entry->pw_dir) / ".config";
  }
  return {};
}

// The first matching entry wins, also across several sections of the same name. Keys above the
// first header belong to no section and never match.
std::optional<std::string> ini_lookup(std::string_view text, std::string_view section,
                                      std::string_view key) {
  bool in_section = false;
  for (const std::string_view raw : split_lines(text)) {
    const IniLine line = parse_line(raw);
    if (line.section) {
      in_section = same_name(*line.section, section);
    } else if (in_section && line.key && same_name(*line.key, key)) {
      return std::string(line.value);
    }
  }
  return std::nullopt;
}

// Replaces the first entry that ini_lookup would find, else adds one to the section, else appends
// the section. For "[a]", "x=1", "", "[b]" and a new key y in section a, the header sets insert_at
// to 1 and "x=1" moves it to 2, so the entry lands before the blank line.
std::string ini_with_value(std::string_view text, std::string_view section, std::string_view key,
                           std::string_view value) {
  const std::vector<std::string_view> lines = split_lines(text);
  const std::string entry = std::string(key) + "=" + std::string(value);
  std::optional<std::size_t> replace;    // the line holding the key
  std::optional<std::size_t> insert_at;  // after the last entry of the section
  bool in_section = false;
  for (std::size_t i = 0; i < lines.size() && !replace; ++i) {
    const IniLine line = parse_line(lines[i]);
    if (line.section) {
      in_section = same_name(*line.section, section);
      if (in_section) insert_at = i + 1;
    } else if (in_section && line.key) {
      if (same_name(*line.key, key)) replace = i;
      insert_at = i + 1;
    }
  }

  std::string out;
  out.reserve(text.size() + entry.size() + section.size() + 8);
  const auto keep = [&](std::size_t i) {
    out += lines[i];
    out += '\n';
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (replace && i == *replace) {
      // split_lines removed only the '\n', so a trailing '\r' shows that this line ended in CRLF,
      // and the new entry keeps that ending.
      const bool crlf = !lines[i].empty() && lines[i].back() == '\r';
      out += entry;
      out += crlf ? "\r\n" : "\n";
      continue;
    }
    if (!replace && insert_at && i == *insert_at) out += entry + "\n";
    keep(i);
  }
  // An insertion point after the last line is never reached by the loop above.
  if (!replace && insert_at && *insert_at == lines.size()) out += entry + "\n";
  if (!insert_at) {
    if (!out.empty()) out += "\n";
    out += "[" + std::string(section) + "]\n" + entry + "\n";
  }
  return out;
}

IniSettingsStore::IniSettingsStore() : IniSettingsStore(config_home()) {}

IniSettingsStore::IniSettingsStore(std::filesystem::path directory)
    : directory_(std::move(directory)) {}

std::optional<std::filesystem::path> IniSettingsStore::file_for(std::string_view app) const {
  if (directory_.empty() || app.empty() || app == "." || app == ".." ||
      app.find('/') != std::string_view::npos || !plain_text(app)) {
    return std::nullopt;
  }
  return directory_ / app / kFileName;
}

std::string IniSettingsStore::get_setting(std::string_view app, std::string_view section,
                                          std::string_view key, std::string_view default_text) {
  const auto path = file_for(app);
  std::string text;
  if (!path || read_file(*path, text) != ReadResult::ok) return std::string(default_text);
  return ini_lookup(text, section, key).value_or(std::string(default_text));
}

bool IniSettingsStore::save_setting(std::string_view app, std::string_view section,
                                    std::string_view key, std::string_view value) {
  const auto path = file_for(app);
  if (!path || !usable_section(section) || !usable_key(key) || !plain_text(value)) return false;

  std::error_code ec;
  std::filesystem::create_directories(path->parent_path(), ec);
  if (ec) return false;
  // Write through a symbolic link to the file it names, so the link stays.
  std::filesystem::path target = *path;
  if (std::filesystem::is_symlink(target, ec)) {
    // canonical follows the whole chain of links and fails on a dangling one, in which case
    // nothing is saved.
    target = std::filesystem::canonical(target, ec);
    if (ec) return false;
  }

  std::string text;
  // For a new file; fchmod applies it exactly, without the umask. An existing file keeps its own
  // permission bits.
  mode_t mode = 0644;
  switch (read_file(target, text)) {
    case ReadResult::ok: {
      struct stat info {};
      if (::stat(target.c_str(), &info) == 0) mode = info.st_mode & 07777;
      break;
    }
    case ReadResult::absent:
      break;
    case ReadResult::failed:
      return false;  // rewriting would lose what the file holds
  }
  return replace_file(target, ini_with_value(text, section, key, value), mode);
}

}  // namespace nagiroo::x11
