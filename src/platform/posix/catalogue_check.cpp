#include "platform/posix/catalogue_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>

namespace nagiroo::posix {
namespace {

constexpr std::uint32_t kMagic = 0x950412deU;
constexpr std::size_t kHeaderSize = 28;             // the seven words every revision has
constexpr std::size_t kSystemStringsHeader = 48;    // minor revision 1 on
constexpr std::uint64_t kSystemStringCountAt = 36;  // the count of system-dependent strings

// The words of a catalogue in its own byte order; every offset asked for lies inside it.
class CatalogueWords {
 public:
  CatalogueWords(std::span<const unsigned char> bytes, bool swapped)
      : bytes_(bytes), swapped_(swapped) {}
  std::uint64_t at(std::uint64_t offset) const {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes_.data() + offset, sizeof value);
    return swapped_ ? __builtin_bswap32(value) : value;
  }

 private:
  std::span<const unsigned char> bytes_;
  bool swapped_;
};

bool is_prime(std::uint64_t n) {
  if (n < 2) return false;
  for (std::uint64_t divisor = 2; divisor * divisor <= n; ++divisor) {
    if (n % divisor == 0) return false;
  }
  return true;
}

bool is_ascii_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, {}, ascii_lower, ascii_lower);
}

// What locale.alias says `name` stands for, matched without regard to case as glibc does; every
// value when it names one twice (glibc takes either).
std::vector<std::string> alias_values(std::string_view name, std::string_view aliases) {
  std::vector<std::string> values;
  for (std::size_t at = 0; at < aliases.size();) {
    const std::size_t end = std::min(aliases.find('\n', at), aliases.size());
    const std::string_view line = aliases.substr(at, end - at);
    at = end + 1;
    std::size_t i = 0;
    const auto skip_space = [&] {
      while (i < line.size() && is_ascii_space(line[i])) ++i;
    };
    const auto word = [&] {
      const std::size_t start = i;
      while (i < line.size() && !is_ascii_space(line[i])) ++i;
      return line.substr(start, i - start);
    };
    skip_space();
    if (i == line.size() || line[i] == '#') continue;
    const std::string_view alias = word();
    skip_space();
    const std::string_view value = word();
    if (!value.empty() && same_ignoring_case(alias, name)) values.emplace_back(value);
  }
  return values;
}

// glibc's normal form of a codeset: letters in lower case and digits, nothing else; "iso" in
// front of one of digits only ("UTF-8": "utf8", "8859-1": "iso88591").
std::string normalized_codeset(std::string_view codeset) {
  std::string normal;
  bool digits_only = true;
  for (const char c : codeset) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (letter) digits_only = false;
    if (letter || (c >= '0' && c <= '9')) normal += ascii_lower(c);
  }
  return digits_only ? "iso" + normal : normal;
}

// The names glibc tries for one locale name, most specific first: language[_territory]
// [.codeset][@modifier], leaving out parts in the order of its masks. A name with both the
// codeset as given and its normal form is never tried.
void add_name_variants(const std::string& name, std::vector<std::string>& names) {
  enum Part { kNormalCodeset = 1, kCodeset = 2, kTerritory = 4, kModifier = 8 };
  const auto add = [&](std::string variant) {
    if (std::ranges::find(names, variant) == names.end()) names.push_back(std::move(variant));
  };
  std::size_t at = name.find_first_of("_.@");
  if (at == 0) {  // no language: glibc takes the name as it is
    add(name);
    return;
  }
  const std::string language = name.substr(0, at);
  std::string territory, codeset, normal_codeset, modifier;
  int mask = 0;
  if (at < name.size() && name[at] == '_') {
    const std::size_t end = std::min(name.find_first_of(".@", at + 1), name.size());
    territory = name.substr(at + 1, end - at - 1);
    if (!territory.empty()) mask |= kTerritory;
    at = end;
  }
  if (at < name.size() && name[at] == '.') {
    const std::size_t end = std::min(name.find('@', at + 1), name.size());
    codeset = name.substr(at + 1, end - at - 1);
    if (!codeset.empty()) {
      mask |= kCodeset;
      normal_codeset = normalized_codeset(codeset);
      if (normal_codeset != codeset) mask |= kNormalCodeset;
    }
    at = end;
  }
  if (at < name.size() && name[at] == '@') {
    modifier = name.substr(at + 1);
    if (!modifier.empty()) mask |= kModifier;
  }
  for (int parts = mask; parts >= 0; --parts) {
    if ((parts & ~mask) != 0 || ((parts & kCodeset) != 0 && (parts & kNormalCodeset) != 0)) {
      continue;
    }
    std::string variant = language;
    if ((parts & kTerritory) != 0) variant += "_" + territory;
    if ((parts & kCodeset) != 0) variant += "." + codeset;
    if ((parts & kNormalCodeset) != 0) variant += "." + normal_codeset;
    if ((parts & kModifier) != 0) variant += "@" + modifier;
    add(std::move(variant));
  }
}

bool owned_by_root_or(const struct stat& status, uid_t user) {
  return status.st_uid == 0 || status.st_uid == user;
}

bool others_may_write(const struct stat& status) {
  return (status.st_mode & S_IWOTH) != 0;
}

// A folder that may be passed on the way to an entry in it: others may add entries to a sticky
// one, but not rename or remove those of root or the user.
bool passable_folder(const struct stat& status, uid_t user) {
  return S_ISDIR(status.st_mode) && owned_by_root_or(status, user) &&
         (!others_may_write(status) || (status.st_mode & S_ISVTX) != 0);
}

TrustedPath refused(const std::filesystem::path& path, std::string why) {
  return {PathTrust::refused, path, path.string() + " " + why};
}

// The whole of the regular file at `path` if it holds at most `limit` bytes and, with
// `expected`, is still the one that lstat saw (then a link is not followed); never waits on a
// pipe or a device.
std::optional<std::vector<unsigned char>> read_regular_file(const std::filesystem::path& path,
                                                            std::size_t limit,
                                                            const struct stat* expected) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                                        (expected != nullptr ? O_NOFOLLOW : 0));
  if (fd < 0) return std::nullopt;
  struct stat status {};
  std::optional<std::vector<unsigned char>> bytes;
  const bool readable = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                        static_cast<std::uint64_t>(status.st_size) <= limit;
  const bool as_expected = expected == nullptr || (status.st_dev == expected->st_dev &&
                                                   status.st_ino == expected->st_ino &&
                                                   status.st_size == expected->st_size);
  if (readable && as_expected) {
    bytes.emplace(static_cast<std::size_t>(status.st_size));
    std::size_t done = 0;
    while (done < bytes->size()) {
      const ssize_t got = read(fd, bytes->data() + done, bytes->size() - done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    if (done != bytes->size()) bytes.reset();
  }
  close(fd);
  return bytes;
}

}  // namespace

std::optional<std::string> catalogue_fault(std::span<const unsigned char> bytes) {
  if (bytes.size() > kLargestCatalogue) return "it is larger than 16 MiB";
  if (bytes.size() < kHeaderSize) return "it is shorter than a catalogue's header";
  std::uint32_t magic = 0;
  std::memcpy(&magic, bytes.data(), sizeof magic);
  if (magic != kMagic && magic != __builtin_bswap32(kMagic)) return "it has no catalogue's magic";
  const CatalogueWords word(bytes, magic != kMagic);
  const std::uint64_t size = bytes.size();

  const std::uint64_t revision = word.at(4);
  if ((revision >> 16) > 1) return "its revision is one glibc does not read";
  if ((revision & 0xffff) != 0) {
    // Later minor revisions may add system-dependent strings, whose tables glibc trusts too;
    // msgfmt writes them only for formats that need them, and ours have none.
    if (size < kSystemStringsHeader) return "it is shorter than its revision's header";
    if (word.at(kSystemStringCountAt) != 0) return "it holds system-dependent strings";
  }

  const std::uint64_t count = word.at(8);
  for (const std::uint64_t table : {word.at(12), word.at(16)}) {
    if (table % 4 != 0 || table + count * 8 > size) return "a string table lies outside it";
  }
  for (const std::uint64_t table : {word.at(12), word.at(16)}) {
    for (std::uint64_t i = 0; i < count; ++i) {
      const std::uint64_t length = word.at(table + 8 * i);
      const std::uint64_t offset = word.at(table + 8 * i + 4);
      // glibc reads each string up to its NUL.
      if (offset + length >= size || bytes[offset + length] != 0) {
        return "a string lies outside it or lacks its closing NUL";
      }
    }
  }

  // glibc uses the hash table when it has more than two entries: it probes from a text's hash
  // in steps of 1 to size - 2 until an empty entry, so a size that is not prime or a table
  // without an empty entry can search for ever.
  const std::uint64_t hash_size = word.at(20);
  const std::uint64_t hash_table = word.at(24);
  if (hash_size > 2) {
    if (hash_table % 4 != 0 || hash_table + hash_size * 4 > size) {
      return "its hash table lies outside it";
    }
    if (!is_prime(hash_size)) return "its hash table's size is not a prime";
    bool has_empty_entry = false;
    for (std::uint64_t i = 0; i < hash_size; ++i) {
      const std::uint64_t entry = word.at(hash_table + 4 * i);
      if (entry == 0) has_empty_entry = true;
      if (entry > count) return "its hash table names a string it does not have";
    }
    if (!has_empty_entry) return "its hash table has no empty entry";
  }
  return std::nullopt;
}

std::string messages_languages(std::string_view messages_locale, const char* language_variable) {
  if (messages_locale == "C") return "C";
  if (language_variable != nullptr && *language_variable != '\0') return language_variable;
  return std::string(messages_locale);
}

std::vector<std::string> catalogue_locale_names(std::string_view languages,
                                                std::string_view aliases) {
  std::vector<std::string> names;
  for (std::size_t at = 0; at <= languages.size();) {
    const std::size_t end = std::min(languages.find(':', at), languages.size());
    const std::string entry(languages.substr(at, end - at));
    at = end + 1;
    if (entry.empty()) continue;
    if (entry == "C" || entry == "POSIX") break;
    std::vector<std::string> expansions = alias_values(entry, aliases);
    if (expansions.empty()) expansions.push_back(entry);
    for (const std::string& expansion : expansions) add_name_variants(expansion, names);
  }
  return names;
}

TrustedPath trusted_path(const std::filesystem::path& path, PathEnd end, uid_t user) {
  std::deque<std::string> pending;
  for (const auto& part : path.relative_path()) pending.push_back(part.string());
  std::filesystem::path at = "/";
  struct stat status {};
  if (lstat("/", &status) != 0 || !passable_folder(status, user))
    return refused("/", "is writable by anyone");
  struct stat at_status = status;
  int links_followed = 0;
  while (!pending.empty()) {
    const std::string name = pending.front();
    pending.pop_front();
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      at = at.parent_path();
      if (lstat(at.c_str(), &at_status) != 0) return {PathTrust::absent, {}, {}};
      continue;
    }
    const std::filesystem::path next = at / name;
    if (lstat(next.c_str(), &status) != 0) {
      if (errno == ENOENT && others_may_write(at_status)) {
        return refused(next, "is missing from a folder anyone may add to");
      }
      return {PathTrust::absent, {}, {}};
    }
    if (S_ISLNK(status.st_mode)) {
      if (++links_followed > 40) return {PathTrust::absent, {}, {}};  // ELOOP for glibc too
      std::string target(PATH_MAX, '\0');
      const ssize_t length = readlink(next.c_str(), target.data(), target.size());
      if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
        return {PathTrust::absent, {}, {}};
      }
      target.resize(static_cast<std::size_t>(length));
      const std::filesystem::path link_target(target);
      std::vector<std::string> parts;
      for (const auto& part : link_target.relative_path()) parts.push_back(part.string());
      pending.insert(pending.begin(), parts.begin(), parts.end());
      if (link_target.is_absolute()) {
        at = "/";
        lstat("/", &at_status);
      }
      continue;
    }
    const bool last = std::ranges::all_of(
        pending, [](const std::string& part) { return part.empty() || part == "."; });
    if (!S_ISDIR(status.st_mode)) {
      if (!last) return {PathTrust::absent, {}, {}};  // ENOTDIR
      if (end == PathEnd::folder) return {PathTrust::absent, {}, {}};
      if (!owned_by_root_or(status, user)) return refused(next, "belongs to another user");
      if (others_may_write(status)) return refused(next, "is writable by anyone");
      return {PathTrust::trusted, next, {}};
    }
    if (!owned_by_root_or(status, user)) return refused(next, "belongs to another user");
    if (!passable_folder(status, user)) return refused(next, "is writable by anyone");
    at = next;
    at_status = status;
  }
  // The end is a folder: nobody else may add to it.
  if (others_may_write(at_status)) return refused(at, "is writable by anyone");
  return {PathTrust::trusted, at, {}};
}

std::optional<std::string> catalogue_file_fault(const std::filesystem::path& file, uid_t user) {
  const TrustedPath place = trusted_path(file, PathEnd::file, user);
  if (place.trust == PathTrust::absent) return std::nullopt;
  if (place.trust == PathTrust::refused) return place.problem;
  struct stat status {};
  if (lstat(place.resolved.c_str(), &status) != 0) return std::nullopt;
  if (S_ISDIR(status.st_mode)) return std::nullopt;  // glibc cannot read a folder either
  if (!S_ISREG(status.st_mode)) return file.string() + " is not a regular file";
  if (static_cast<std::uint64_t>(status.st_size) > kLargestCatalogue) {
    return file.string() + " is larger than 16 MiB";
  }
  const std::optional<std::vector<unsigned char>> bytes =
      read_regular_file(place.resolved, kLargestCatalogue, &status);
  if (!bytes) return file.string() + " changed while it was checked";
  if (auto wrong = catalogue_fault(*bytes)) return file.string() + ": " + *wrong;
  return std::nullopt;
}

std::string locale_aliases() {
  const auto bytes = read_regular_file("/usr/share/locale/locale.alias", 1024 * 1024, nullptr);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

std::filesystem::path catalogue_file(const std::filesystem::path& folder,
                                     std::string_view locale_name) {
  return folder.string() + "/" + std::string(locale_name) + "/LC_MESSAGES/nagiroo.mo";
}

}  // namespace nagiroo::posix
