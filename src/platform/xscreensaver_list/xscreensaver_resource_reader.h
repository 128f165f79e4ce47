// The resources of ~/.xscreensaver read the way XScreenSaver reads them, and the entries of its
// programs: resource, XScreenSaver's list of hacks.
//
// The file holds "name: value" resources, one per logical line; a line that ends in a
// backslash continues on the next, and \n inside a value separates the entries of a list.
// An entry is [-][visual:]["Pretty name"] command; a leading - switches it off.
#pragma once

#include <cstddef>
#include <cstdint>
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

// What an edit of the list learns from a reading besides the entries: where each entry of a
// programs: resource and the resource's lines lie in the text, and digests of the file that
// tell whether an edited text reads as the edit meant.

inline constexpr std::size_t kNowhere = std::string_view::npos;

// The characters [begin, end) of a text; kNowhere for none.
struct Span {
  std::size_t begin = kNowhere;
  std::size_t end = kNowhere;
};

// One resource line as XScreenSaver's reader joins it from physical lines.
struct LogicalLine {
  std::size_t begin = 0;          // where its first physical line starts
  std::size_t end = 0;            // after its last physical line and that line's newline
  std::size_t last_line = 0;      // where its last physical line starts
  std::size_t number = 0;         // the number of its first physical line, from 1
  bool continues_at_end = false;  // its last line ends in a backslash and nothing follows
  bool places_known = true;       // each decoded character's place is known and no line of it
                                  // gave up a backslash after it had ended
};

// FNV-1a, and a digest of a sequence of such hashes, to compare a file's text before and after
// an edit without keeping either in pieces.
struct Hash {
  std::uint64_t value = 0xcbf29ce484222325ull;
  void add(char c) {
    value ^= static_cast<unsigned char>(c);
    value *= 0x100000001b3ull;
  }
  void add(std::string_view text) {
    for (const char c : text) add(c);
  }
};

inline constexpr std::uint64_t kSequenceBase = 0x9e3779b97f4a7c15ull;
inline constexpr std::uint64_t kListMark = 0x5a17c0de5a17c0deull;  // where the programs: list
                                                                   // stands among the others

// The digest of a sequence followed by one more hash.
inline std::uint64_t followed_by(std::uint64_t digest, std::uint64_t hash) {
  return digest * kSequenceBase + hash;
}

// The hash of an entry, as a digest of a list takes it.
std::uint64_t entry_hash(const HackEntry& entry);

// One entry of a programs: resource, the characters between two \n of its value, as decoded.
struct ListedEntry {
  HackEntry entry;               // of all of it, or of only its start for a long one
  bool long_one = false;         // so long that only its start was read into `entry`
  std::uint64_t hash = 0;        // entry_hash(entry); for a long one, a hash of all of it
  std::size_t first = kNowhere;  // the place of its first character
  Span first_non_blank;
  std::size_t end = kNowhere;  // after its last non-blank character
  Span separator;              // the \n after it, if any
  Span separator_before;       // the \n before it, if any
};

// What a reading tells of each programs: resource it meets, in the order of the file: the
// resource begins, its entries, it ends. The last one to end is the one XScreenSaver uses.
class ProgramsListener {
 public:
  virtual void list_begins() = 0;
  virtual void entry(const ListedEntry& listed) = 0;
  virtual void list_ends(const LogicalLine& line) = 0;

 protected:
  ~ProgramsListener() = default;
};

// What a file holds besides its list, read in one pass: a digest of every resource and comment
// but the programs: resource that counts, with that resource's place among them (kListMark).
struct ResourceDigest {
  std::uint64_t others = 0;
  bool last_line_continues_at_end = false;
};

// Reads the text as XScreenSaver does, telling `listener` of its programs: resources. An entry
// longer than 64 KiB is read whole only with `whole_entries`. nullopt when the text is not a
// resource file (`problem` says why).
std::optional<ResourceDigest> read_resources(std::string_view text, std::string& problem,
                                             ProgramsListener& listener, bool whole_entries);

}  // namespace nagiroo::linux_entry
