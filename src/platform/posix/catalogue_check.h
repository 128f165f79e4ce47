// The compiled catalogues (GNU .mo files) glibc's gettext would read, checked before it reads
// them. Its loader trusts every offset in a catalogue, so a cut or corrupt one crashes every
// start or prints bytes from beyond it, and it opens a named pipe as a file and waits on it for
// ever; and whoever can change a catalogue it reads decides every message the program prints.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nagiroo::posix {

// The largest catalogue taken; ours are about 30 KB.
inline constexpr std::size_t kLargestCatalogue = 16 * 1024 * 1024;

// Why glibc's loader cannot read `bytes` safely as a compiled catalogue; nullopt when it can:
// the magic (in either byte order) and the revision, the string tables and the hash table
// inside the file, every string with its closing NUL inside it, and a hash table whose every
// search ends.
std::optional<std::string> catalogue_fault(std::span<const unsigned char> bytes);

// The list of languages glibc's gettext goes through for messages: LANGUAGE (colon-separated)
// when it is set and the messages' locale is not "C", else the locale's name.
std::string messages_languages(std::string_view messages_locale, const char* language_variable);

// The folder names under a catalogue folder that glibc's gettext may read a catalogue from for
// `languages`, each once, in its order: for every entry up to the first "C" or "POSIX", the
// entry as `aliases` (a locale.alias text) names it, then with its territory, codeset and
// modifier left out in turn ("de_DE.UTF-8": de_DE.UTF-8, de_DE.utf8, de_DE, de.UTF-8, de.utf8,
// de).
std::vector<std::string> catalogue_locale_names(std::string_view languages,
                                                std::string_view aliases);

// How a path stands for a program that must read nothing another user could change.
enum class PathTrust {
  absent,   // not there, and nobody else can put it there
  trusted,  // there, and only root and `user` can change it
  refused,  // someone else could change it or put it there
};

// Walks the absolute `path` from / as the kernel would, following links; every folder passed
// must belong to root or `user` and be writable by no one else (a sticky folder such as /tmp
// may be passed to an entry that is there). The end is trusted when it belongs to root or
// `user`, is writable by no one else and, for `folder`, is a folder.
struct TrustedPath {
  PathTrust trust = PathTrust::absent;
  std::filesystem::path resolved;  // the path with every link followed, when there
  std::string problem;             // why refused
};
enum class PathEnd { folder, file };
TrustedPath trusted_path(const std::filesystem::path& path, PathEnd end, uid_t user);

// Why glibc must not read the catalogue at `file`: one that someone else could change, anything
// but a regular file (a named pipe), one larger than kLargestCatalogue, or a fault above;
// nullopt when glibc may read it (also when it is absent).
std::optional<std::string> catalogue_file_fault(const std::filesystem::path& file, uid_t user);

// The text of glibc's alias file, /usr/share/locale/locale.alias; empty when there is none.
std::string locale_aliases();

// Where glibc looks for nagiroo's catalogue for `locale_name` under `folder`: joined as text, as
// glibc joins them, so that a name such as "/x" stays beneath the folder and ".." goes above it.
std::filesystem::path catalogue_file(const std::filesystem::path& folder,
                                     std::string_view locale_name);

}  // namespace nagiroo::posix
