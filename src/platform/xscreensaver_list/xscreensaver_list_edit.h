// nagiroo's entry added to XScreenSaver's list of hacks, the programs: resource of
// ~/.xscreensaver, or taken out of it: the file's new text, and what the edit changed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nagiroo::linux_entry {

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

}  // namespace nagiroo::linux_entry
