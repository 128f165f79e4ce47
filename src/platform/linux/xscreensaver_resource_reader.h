// XScreenSaver's list of hacks, the `programs:` resource of ~/.xscreensaver, read the way
// XScreenSaver reads it, and nagiroo's entry added to it or taken out of it.
//
// The file holds "name: value" resources, one per logical line; a line that ends in a
// backslash continues on the next, and \n inside a value separates the entries of a list.
// An entry is [-][visual:]["Pretty name"] command; a leading - switches it off.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nagiroo::linux_entry {

// The command of the entry --add-to-xscreensaver adds: XScreenSaver adds the window itself
// (and --root) when it starts a hack.
inline constexpr std::string_view kNagirooCommand = "nagiroo --root";

struct HackEntry {
  bool enabled = true;
  std::string visual;
  std::string name;
  std::string command;  // with runs of blanks squeezed, as XScreenSaver keeps it
  friend bool operator==(const HackEntry&, const HackEntry&) = default;
};

// The entries of the programs: resource that XScreenSaver uses (the last one in the file);
// empty when there is none. nullopt when the text is not such a file (see `problem`).
std::optional<std::vector<HackEntry>> listed_hacks(std::string_view file_text,
                                                   std::string* problem = nullptr);

// Whether an entry runs nagiroo (by its program's file name).
bool runs_nagiroo(const HackEntry& entry);

// Whether an entry is the one --add-to-xscreensaver writes, switched on or off: kNagirooCommand
// with no visual and no name, or the name "Nagiroo" (XScreenSaver's settings program leaves out
// a name that is the program's own, so either is the same entry to it).
bool is_added_entry(const HackEntry& entry);

// The entry as it reads in a list: [- ][visual: ]["name" ]command.
std::string entry_text(const HackEntry& entry);

enum class ListChange { added, switched_on, already_listed, removed, not_listed, refused };

struct ListEdit {
  ListChange change = ListChange::refused;
  std::string text;     // the file's new text; the old one when nothing changes
  std::string problem;  // for refused: why the file is left as it is
  // The entries that run nagiroo and that the edit left as they were (the first few of them
  // as entry_text), and how many there are.
  std::vector<std::string> left_alone;
  std::size_t left_alone_count = 0;
};

// The file's text with nagiroo's entry in its programs: list. When a switched-on entry runs
// nagiroo already, nothing changes; when only the entry --add-to-xscreensaver writes is there,
// switched off, it is switched on; else the entry goes at the end of the list (a programs:
// resource is added when there is none), written as XScreenSaver's settings program writes
// its entries: each on a line of its own, ending in \n and a continuation, and the list ended
// by an empty line. Every other line stays as it was, in its order.
ListEdit with_nagiroo_listed(std::string_view file_text);
// The file's text without the switched-on entries that are exactly the one
// --add-to-xscreensaver writes; other entries that run nagiroo (switched off, or with other
// options or names) stay and are named in `left_alone`.
ListEdit without_nagiroo_listed(std::string_view file_text);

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
