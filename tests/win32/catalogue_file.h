// A gettext catalogue file (a .po or the .pot), as libgettextpo reads it: the tests compare what
// the programs show with it.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace nagiroo {

struct CatalogueFile {
  std::vector<std::string> messages;                // the English texts, in the file's order
  std::map<std::string, std::string> translations;  // only those translated and not fuzzy
  std::map<std::string, std::vector<std::string>> sources;  // the files each message is in

  // The messages in `source` (a path as the catalogue's references name it), in order.
  std::vector<std::string> messages_of(const std::string& source) const;

  // What a program shows for `english` with this catalogue: its translation, else `english`.
  std::string text_of(const std::string& english) const;
};

// The messages of the file at `path`, without its header and its obsolete entries. A file that
// cannot be read ends the test program with the reason.
CatalogueFile read_catalogue_file(const std::filesystem::path& path);

// The languages of the catalogues, as po/LINGUAS lists them.
std::vector<std::string> catalogue_languages(const std::filesystem::path& linguas);

}  // namespace nagiroo
