#include "platform/xscreensaver_list/xscreensaver_list_edit.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/xscreensaver_list/xscreensaver_resource_reader.h"
#include "program/translation.h"

namespace nagiroo::linux_entry {
namespace {

// The key line of a list and nagiroo's entry as XScreenSaver's settings program lays them out:
// the continuation at column 77, the command at column 32, \n and a continuation at column 75.
constexpr std::string_view kProgramsLine = "programs:\t\t\t\t\t\t\t\t      \\";
constexpr std::string_view kEntryLine = "\t\t\t\tnagiroo --root\t\t\t\t    \\n\\";
// How many entries that run nagiroo a message names, and how much of each.
constexpr std::size_t kMostNamed = 3;
constexpr std::size_t kLongestNamed = 100;

const HackEntry& added_entry() {
  static const HackEntry entry{true, "", "", std::string(kNagirooCommand)};
  return entry;
}

// The last programs: resource of a file, as far as the edits need it.
struct ProgramsList {
  LogicalLine line;
  bool has_entries = false;
  std::size_t last_entry_end = kNowhere;     // after the last entry's last non-blank character
  Span separator_after_last;                 // the \n after the last entry, when there is one
  std::uint64_t entries = 0;                 // digest of the entries
  std::uint64_t entries_kept = 0;            // ... without the switched-on added entries
  std::uint64_t entries_switched = 0;        // ... with the first switched-off added one on
  std::optional<HackEntry> running;          // the first switched-on entry that runs nagiroo
  Span switch_to_remove;                     // the - of the first switched-off added entry
  std::size_t switched_named_at = kNowhere;  // where left_alone names that entry
  std::size_t switched_end = kNowhere;       // after that entry's last non-blank character
  std::vector<Span> removals;  // the characters that taking the switched-on added entries removes
  std::vector<std::string> left_alone;  // the other entries that run nagiroo, the first few
  std::size_t left_alone_count = 0;
};

// Notes of each entry of the last programs: resource what the edits need.
class ListNotes final : public ProgramsListener {
 public:
  void list_begins() override { candidate_.emplace(); }
  void entry(const ListedEntry& listed) override {
    const HackEntry& entry = listed.entry;
    ProgramsList& list = *candidate_;
    const std::uint64_t hash = listed.hash;
    // A long entry names its program only when the start kept holds all of the program's name.
    const bool nagiroo =
        runs_nagiroo(entry) && (!listed.long_one || entry.command.find(' ') != std::string::npos);
    const bool added = !listed.long_one && is_added_entry(entry);
    list.has_entries = true;
    list.last_entry_end = listed.end;
    list.separator_after_last = listed.separator;
    list.entries = followed_by(list.entries, hash);
    if (!(added && entry.enabled)) list.entries_kept = followed_by(list.entries_kept, hash);
    if (added && !entry.enabled && list.switch_to_remove.begin == kNowhere) {
      // parse_entry takes the first non-blank character for the -.
      list.switch_to_remove = listed.first_non_blank;
      list.switched_end = listed.end;
      HackEntry on = entry;
      on.enabled = true;
      list.entries_switched = followed_by(list.entries_switched, entry_hash(on));
    } else {
      list.entries_switched = followed_by(list.entries_switched, hash);
    }
    if (nagiroo && entry.enabled && !list.running) list.running = entry;
    if (added && entry.enabled) {
      // The entry with the \n after it or, for the last one when none follows, before it.
      Span gone{listed.first, listed.separator.end};
      if (listed.separator.begin == kNowhere) {
        gone = {listed.separator_before.begin != kNowhere ? listed.separator_before.begin
                                                          : listed.first,
                listed.end};
      }
      if (!list.removals.empty() && list.removals.back().end >= gone.begin) {
        list.removals.back().end = std::max(list.removals.back().end, gone.end);
      } else {
        list.removals.push_back(gone);
      }
    } else if (nagiroo) {
      if (added && list.switch_to_remove.begin == listed.first_non_blank.begin) {
        list.switched_named_at =
            list.left_alone.size() < kMostNamed ? list.left_alone.size() : kNowhere;
      }
      if (list.left_alone.size() < kMostNamed) {
        std::string text = entry_text(entry);
        if (text.size() > kLongestNamed) text = text.substr(0, kLongestNamed) + "...";
        list.left_alone.push_back(std::move(text));
      }
      ++list.left_alone_count;
    }
  }
  void list_ends(const LogicalLine& line) override {
    candidate_->line = line;
    programs = std::move(candidate_);
  }

  std::optional<ProgramsList> programs;

 private:
  std::optional<ProgramsList> candidate_;
};

// What a file holds, read in one pass: a digest of every resource and comment but the list
// that counts, with that list's place among them, and the list.
struct FileReading {
  std::uint64_t others = 0;
  std::optional<ProgramsList> programs;
  bool last_line_continues_at_end = false;
};

std::optional<FileReading> read_file_text(std::string_view text, std::string& problem) {
  ListNotes notes;
  const std::optional<ResourceDigest> digest = read_resources(text, problem, notes, false);
  if (!digest) return std::nullopt;
  return FileReading{digest->others, std::move(notes.programs), digest->last_line_continues_at_end};
}

ListEdit refused(std::string_view text, std::string problem) {
  ListEdit edit;
  edit.change = ListChange::refused;
  edit.text = std::string(text);
  edit.problem = std::move(problem);
  return edit;
}

ListEdit edit_of(std::string text, ListChange change, const ProgramsList* list) {
  ListEdit edit;
  edit.change = change;
  edit.text = std::move(text);
  if (list != nullptr) {
    edit.left_alone = list->left_alone;
    edit.left_alone_count = list->left_alone_count;
  }
  return edit;
}

// Whether the edited text reads as the edit meant: the same other lines in the same order,
// and the list of hacks whose digest is `entries`.
bool reads_back_as(std::string_view text, std::uint64_t others, std::uint64_t entries) {
  std::string problem;
  const auto reading = read_file_text(text, problem);
  return reading && reading->programs && reading->others == others &&
         reading->programs->entries == entries;
}

// The physical line that `place` is on: from its first character to its newline (or the end).
Span physical_line_at(std::string_view text, std::size_t place) {
  const std::size_t newline_before = place == 0 ? kNowhere : text.rfind('\n', place - 1);
  return {newline_before == kNowhere ? 0 : newline_before + 1,
          std::min(text.find('\n', place), text.size())};
}

std::string spliced(std::string_view text, std::size_t cut, std::string_view middle,
                    std::size_t resume) {
  std::string out;
  out.reserve(cut + middle.size() + (text.size() - resume));
  out.append(text.substr(0, cut));
  out.append(middle);
  out.append(text.substr(resume));
  return out;
}

// The text with `entry_line` put in after the list's last entry; with none, only the \n that
// the last entry may lack.
std::string with_entry_appended(std::string_view text, const ProgramsList& list,
                                std::string_view entry_line) {
  const LogicalLine& line = list.line;
  // The entry's line goes after the one that ends the last entry with \n; when the last entry
  // has no \n yet, it gets one first, and a list with no entries takes it after its key.
  const bool needs_separator = list.has_entries && list.separator_after_last.begin == kNowhere;
  const std::size_t anchor = !list.has_entries ? line.begin
                             : needs_separator ? list.last_entry_end - 1
                                               : list.separator_after_last.end - 1;
  const Span at = physical_line_at(text, anchor);
  const bool continued = at.begin < line.last_line || line.continues_at_end;
  std::string middle;
  std::size_t cut = 0;
  std::size_t resume = 0;
  if (continued) {
    // The line after the entry's was in the list already: it goes on ending the list.
    cut = needs_separator ? at.end - 1 : at.end + 1;
    if (needs_separator) middle = "\\n\\\n";
    resume = at.end + 1;
  } else {
    cut = at.end;
    middle = needs_separator ? "\\n\\\n" : "\\\n";
    resume = std::min(at.end + 1, text.size());
  }
  if (!entry_line.empty()) {
    middle += entry_line;
    middle += '\n';
  }
  // An empty line ends the list, as XScreenSaver ends it; one that follows already does.
  const bool ended_by_next =
      continued ? resume < text.size() : resume < text.size() && text[resume] == '\n';
  if (!ended_by_next) middle += '\n';
  return spliced(text, cut, middle, resume);
}

// The text without the list's removals; a line of the list left with nothing but blanks goes
// too, and when the list's last line went, the line now last ends the list as it did.
std::string without_removals(std::string_view text, const ProgramsList& list) {
  const LogicalLine& line = list.line;
  std::string out;
  out.reserve(text.size());
  out.append(text.substr(0, line.begin));
  std::size_t next_gone = 0;
  std::size_t continuation_at = kNowhere;  // in `out`, the last kept line's continuation
  bool last_kept = false;
  for (std::size_t start = line.begin;;) {
    const std::size_t stop = std::min(text.find('\n', start), text.size());
    const bool has_newline = stop < text.size();
    const bool is_last = start == line.last_line;
    const bool continued = !is_last || line.continues_at_end;
    const std::size_t body_end = std::max(start, stop - (continued ? 1 : 0));
    const std::size_t mark = out.size();
    bool lost_any = false;
    bool only_blanks = true;
    for (std::size_t i = start; i < body_end; ++i) {
      while (next_gone < list.removals.size() && list.removals[next_gone].end <= i) ++next_gone;
      if (next_gone < list.removals.size() && list.removals[next_gone].begin <= i) {
        lost_any = true;
        continue;
      }
      out += text[i];
      only_blanks = only_blanks && (text[i] == ' ' || text[i] == '\t');
    }
    if (start != line.begin && lost_any && only_blanks) {
      out.resize(mark);
      last_kept = false;
    } else {
      if (continued) {
        continuation_at = out.size();
        out += '\\';
      }
      if (has_newline) out += '\n';
      last_kept = is_last;
    }
    if (is_last) break;
    start = stop + 1;
  }
  if (!last_kept && !line.continues_at_end && continuation_at != kNowhere) {
    out.erase(continuation_at, 1);
  }
  out.append(text.substr(line.end));
  return out;
}

constexpr const char* kCannotAdd =
    tr_noop("its lines continue in a way that an added line would change");
constexpr const char* kCannotRemove =
    tr_noop("its lines continue in a way that taking a line out would change");

}  // namespace

ListEdit with_nagiroo_listed(std::string_view file_text) {
  std::string problem;
  const auto reading = read_file_text(file_text, problem);
  if (!reading) return refused(file_text, problem);
  if (!reading->programs) {
    std::string text(file_text);
    if (!text.empty() && text.back() != '\n') text += '\n';
    // A last line that continues would swallow the new resource: end it with an empty line.
    if (reading->last_line_continues_at_end) text += '\n';
    text += kProgramsLine;
    text += '\n';
    text += kEntryLine;
    text += "\n\n";
    if (!reads_back_as(text, followed_by(reading->others, kListMark),
                       followed_by(0, entry_hash(added_entry())))) {
      return refused(file_text, tr(kCannotAdd));
    }
    return edit_of(std::move(text), ListChange::added, nullptr);
  }
  const ProgramsList& list = *reading->programs;
  if (list.running) {
    ListEdit edit = edit_of(std::string(file_text), ListChange::already_listed, nullptr);
    // Its own entry, switched on, is one that taking it out would remove.
    if (list.removals.empty()) {
      edit.left_alone = {entry_text(*list.running)};
      edit.left_alone_count = 1;
    }
    return edit;
  }
  if (!list.line.places_known) return refused(file_text, tr(kCannotAdd));
  if (list.switch_to_remove.begin != kNowhere) {
    // As the last entry it gets its \n too (after the -, so the - keeps its place).
    std::string text =
        list.switched_end == list.last_entry_end && list.separator_after_last.begin == kNowhere
            ? with_entry_appended(file_text, list, "")
            : std::string(file_text);
    text.erase(list.switch_to_remove.begin,
               list.switch_to_remove.end - list.switch_to_remove.begin);
    if (!reads_back_as(text, reading->others, list.entries_switched)) {
      return refused(file_text, tr(kCannotAdd));
    }
    ListEdit edit = edit_of(std::move(text), ListChange::switched_on, &list);
    // The entry switched on is no longer one that was left alone.
    if (list.switched_named_at != kNowhere) {
      edit.left_alone.erase(edit.left_alone.begin() +
                            static_cast<std::ptrdiff_t>(list.switched_named_at));
    }
    --edit.left_alone_count;
    return edit;
  }
  std::string text = with_entry_appended(file_text, list, kEntryLine);
  if (!reads_back_as(text, reading->others, followed_by(list.entries, entry_hash(added_entry())))) {
    return refused(file_text, tr(kCannotAdd));
  }
  return edit_of(std::move(text), ListChange::added, &list);
}

ListEdit without_nagiroo_listed(std::string_view file_text) {
  std::string problem;
  const auto reading = read_file_text(file_text, problem);
  if (!reading) return refused(file_text, problem);
  if (!reading->programs || reading->programs->removals.empty()) {
    return edit_of(std::string(file_text), ListChange::not_listed,
                   reading->programs ? &*reading->programs : nullptr);
  }
  const ProgramsList& list = *reading->programs;
  if (!list.line.places_known) return refused(file_text, tr(kCannotRemove));
  std::string text = without_removals(file_text, list);
  if (!reads_back_as(text, reading->others, list.entries_kept)) {
    return refused(file_text, tr(kCannotRemove));
  }
  return edit_of(std::move(text), ListChange::removed, &list);
}

}  // namespace nagiroo::linux_entry
