// ~/.xscreensaver edited on disk by --add-to-xscreensaver and --remove-from-xscreensaver: the
// file found, read, its programs: list edited, written back, and the one line that says what
// was done.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace nagiroo::linux_entry {

// $HOME/.xscreensaver, the file XScreenSaver reads; nullopt when $HOME is not an absolute
// path (home_folder() says what is wrong).
std::optional<std::filesystem::path> xscreensaver_file();

struct ListReport {
  int exit_code = 0;    // 0 done or nothing to do; 1 the file was refused or not written
  std::string message;  // one line, for standard output (0) or standard error (1)
};

// Edits the file as the settings store writes its own: through a symbolic link to the file
// it names (a missing target is made in its folder), replaced in one step (a temporary file
// and a rename), its permissions kept. A missing file is created by add_nagiroo_to; a file
// that cannot be read or parsed is left untouched, and so is one that needs no change.
ListReport add_nagiroo_to(const std::filesystem::path& file);
ListReport remove_nagiroo_from(const std::filesystem::path& file);

}  // namespace nagiroo::linux_entry
