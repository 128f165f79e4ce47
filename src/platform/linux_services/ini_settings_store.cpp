#include "platform/linux_services/ini_settings_store.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "platform/linux_services/home_folder.h"
#include "platform/linux_services/plain_file.h"
#include "platform/posix/folder_lock.h"
#include "program/translation.h"

namespace nagiroo::linux_entry {
namespace {

constexpr std::string_view kFileName = "settings.ini";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The text after a leading UTF-8 byte order mark, which editors on other systems may write.
std::string_view without_byte_order_mark(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return text;
}

std::string_view trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool same_name(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// Where a comment after a value begins: at the blanks before the first '#' or ';' that follows
// a blank ("bear scale=2   # doubled"). A '#' or ';' right after a character is part of the
// value. npos where the text holds no comment.
std::size_t trailing_comment_start(std::string_view text) {
  for (std::size_t i = 1; i < text.size(); ++i) {
    if ((text[i] == '#' || text[i] == ';') && is_blank(text[i - 1])) {
      std::size_t start = i;
      while (start > 0 && is_blank(text[start - 1])) --start;
      return start;
    }
  }
  return std::string_view::npos;
}

// A line split into its parts. Lines that are neither a section header nor "key=value" (blank
// lines, comments, junk) are kept as they are and otherwise ignored.
struct IniLine {
  std::string_view raw;
  std::optional<std::string_view> section;  // the name of a "[name]" line
  std::optional<std::string_view> key;      // the key of a "key=value" line
  std::string_view value;
  std::string_view comment;  // after the value: its blanks and "# ..." or "; ...", without '\r'
};

IniLine parse_line(std::string_view raw) {
  IniLine line{raw, std::nullopt, std::nullopt, {}, {}};
  const std::string_view body = trim(raw);
  if (body.empty() || body.front() == ';' || body.front() == '#') return line;
  if (body.front() == '[') {
    const auto close = body.find(']');
    if (close != std::string_view::npos) line.section = trim(body.substr(1, close - 1));
    return line;
  }
  const auto equals = body.find('=');
  if (equals == std::string_view::npos) return line;
  line.key = trim(body.substr(0, equals));
  // "=" and what follows, so that a comment right after "= " leaves the value empty.
  std::string_view rest = body.substr(equals);
  if (const std::size_t comment = trailing_comment_start(rest); comment != std::string_view::npos) {
    line.comment = rest.substr(comment);
    rest = rest.substr(0, comment);
  }
  line.value = trim(rest.substr(1));
  return line;
}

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

// A value that reads back as itself: no blanks around it, nothing that reads as a comment.
bool usable_value(std::string_view value) {
  return plain_text(value) && trim(value) == value &&
         trailing_comment_start(value) == std::string_view::npos;
}

bool usable_key(std::string_view key) {
  return !trim(key).empty() && trim(key) == key && plain_text(key) &&
         key.find('=') == std::string_view::npos && key.front() != '[' && key.front() != ';' &&
         key.front() != '#';
}

// Why there is no folder for the settings files: $HOME names none, nor does the user's entry.
std::string no_settings_folder() {
  const std::string problem = home_folder().problem;
  if (problem.empty()) return tr("there is no folder for settings");
  // TRANSLATORS: {problem} is a whole statement, such as "HOME is not set".
  return fill_in(tr("there is no folder for settings ({problem})"), {{"problem", problem}});
}

}  // namespace

std::filesystem::path config_home() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  if (const HomeFolder home = home_folder(); !home.path.empty()) return home.path / ".config";
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return std::filesystem::path(entry->pw_dir) / ".config";
  }
  return {};
}

std::optional<std::string> ini_lookup(std::string_view text, std::string_view section,
                                      std::string_view key) {
  text = without_byte_order_mark(text);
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

std::string ini_with_value(std::string_view text, std::string_view section, std::string_view key,
                           std::string_view value) {
  const std::string_view mark = text.substr(0, text.size() - without_byte_order_mark(text).size());
  text.remove_prefix(mark.size());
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

  std::string out(mark);
  out.reserve(mark.size() + text.size() + entry.size() + section.size() + 8);
  const auto keep = [&](std::size_t i) {
    out += lines[i];
    out += '\n';
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (replace && i == *replace) {
      // The user's comment on the line stays with the new value.
      const bool crlf = !lines[i].empty() && lines[i].back() == '\r';
      out += entry;
      out += parse_line(lines[i]).comment;
      out += crlf ? "\r\n" : "\n";
      continue;
    }
    if (!replace && insert_at && i == *insert_at) out += entry + "\n";
    keep(i);
  }
  if (!replace && insert_at && *insert_at == lines.size()) out += entry + "\n";
  if (!insert_at) {
    if (out.size() > mark.size()) out += "\n";
    out += "[" + std::string(section) + "]\n" + entry + "\n";
  }
  return out;
}

IniSettingsStore::IniSettingsStore() : IniSettingsStore(config_home()) {}

IniSettingsStore::IniSettingsStore(std::filesystem::path directory)
    : directory_(std::move(directory)) {}

std::optional<std::filesystem::path> IniSettingsStore::file() const {
  if (directory_.empty()) return std::nullopt;
  return directory_ / kSettingsApp / kFileName;
}

std::string IniSettingsStore::get_setting(std::string_view key, std::string_view default_text) {
  const auto path = file();
  std::string text;
  if (!path || read_plain_file(*path, text) != ReadResult::ok) return std::string(default_text);
  return ini_lookup(text, kSettingsSection, key).value_or(std::string(default_text));
}

SaveResult IniSettingsStore::save_settings(std::span<const SettingValue> values) {
  const auto path = file();
  if (!path) return SaveResult::failure(std::string(kFileName), no_settings_folder());
  const std::string place = path->string();
  for (const SettingValue& v : values) {
    if (!usable_key(v.key) || !usable_value(v.value)) {
      return SaveResult::failure(place,
                                 fill_in(tr("not a usable key or value: {key}"), {{"key", v.key}}));
    }
  }

  std::error_code ec;
  std::filesystem::create_directories(path->parent_path(), ec);
  if (ec) {
    return SaveResult::failure(
        place, fill_in(tr("cannot create the folder {folder}: {reason}"),
                       {{"folder", path->parent_path().string()}, {"reason", ec.message()}}));
  }
  // Neither a pipe nor a device is replaced by a file (they are refused below when read).
  std::string why;
  struct stat info {};
  if (::stat(path->c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    return SaveResult::failure(place, S_ISDIR(info.st_mode) ? tr("it is a folder, not a file")
                                                            : tr("it is not a plain file"));
  }
  // Write through a symbolic link to the file it names, so the link stays.
  const std::filesystem::path target = link_target(*path, why);
  if (target.empty()) return SaveResult::failure(place, why);
  const std::string target_place = target == *path
                                       ? place
                                       : fill_in(tr("{file} (a link to {target})"),
                                                 {{"file", place}, {"target", target.string()}});

  const posix::FolderLock lock(target.parent_path());
  if (lock.held()) remove_leftover_temporaries(target);

  std::string text;
  mode_t mode = 0644;
  switch (read_plain_file(target, text, &why)) {
    case ReadResult::ok:
      if (::stat(target.c_str(), &info) == 0) mode = info.st_mode & 07777;
      break;
    case ReadResult::absent:
      break;
    case ReadResult::failed:
      // Rewriting would lose what the file holds.
      return SaveResult::failure(target_place,
                                 fill_in(tr("cannot read it: {reason}"), {{"reason", why}}));
  }
  for (const SettingValue& v : values)
    text = ini_with_value(text, kSettingsSection, v.key, v.value);
  why = replace_file(target, text, mode);
  if (!why.empty()) return SaveResult::failure(target_place, why);
  return {};
}

}  // namespace nagiroo::linux_entry
