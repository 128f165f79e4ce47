#include "platform/linux/xscreensaver_resource_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <utility>

#include "platform/linux/home_folder.h"
#include "platform/linux/plain_file.h"

namespace nagiroo::linux_entry {
namespace {

constexpr std::string_view kProgramsKey = "programs";
// The key line of a list and nagiroo's entry as XScreenSaver's settings program lays them out:
// the continuation at column 77, the command at column 32, \n and a continuation at column 75.
constexpr std::string_view kProgramsLine = "programs:\t\t\t\t\t\t\t\t      \\";
constexpr std::string_view kEntryLine = "\t\t\t\tnagiroo --root\t\t\t\t    \\n\\";
// How many entries that run nagiroo a message names, and how much of each.
constexpr std::size_t kMostNamed = 3;
constexpr std::size_t kLongestNamed = 100;

constexpr std::size_t kNowhere = std::string_view::npos;

bool is_strip_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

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

constexpr std::uint64_t kSequenceBase = 0x9e3779b97f4a7c15ull;
constexpr std::uint64_t kListMark = 0x5a17c0de5a17c0deull;  // where the programs: list stands

std::uint64_t followed_by(std::uint64_t digest, std::uint64_t hash) {
  return digest * kSequenceBase + hash;
}

// One character of a logical line as XScreenSaver's reader decodes it, and the characters of
// the text it came from, [begin, end); kNowhere when a long run of backslashes hid them.
struct Decoded {
  char c;
  std::size_t begin;
  std::size_t end;
};

struct Placed {
  char c;
  std::size_t place;
};

// The characters joined from a logical line's physical lines that the reader may still take
// back: a backslash at the end is a continuation when a line follows, and the last two
// characters of a file's last line go when the first of them is a backslash. So it holds the
// run of backslashes at the end and the one or two characters before it; everything before is
// final and handed on.
class JoinedTail {
 public:
  template <typename Release>
  void push(Placed ch, Release&& release) {
    if (ch.c == '\\') {
      if (unplaced_ > 0 || held_.size() >= kMostPlaced) {
        ++unplaced_;
      } else {
        held_.push_back(ch);
      }
      return;
    }
    // Behind a character that is no backslash only it and one backslash before it can go.
    if (unplaced_ == 0 && held_.size() == 1 && held_[0].c != '\\') {
      release(held_[0]);
      held_[0] = ch;
      return;
    }
    std::optional<Placed> before;
    if (unplaced_ > 0) {
      for (const Placed& held : held_) release(held);
      for (std::size_t i = 1; i < unplaced_; ++i) release(Placed{'\\', kNowhere});
      before = Placed{'\\', kNowhere};
    } else if (!held_.empty() && held_.back().c == '\\') {
      before = held_.back();
      for (std::size_t i = 0; i + 1 < held_.size(); ++i) release(held_[i]);
    } else {
      for (const Placed& held : held_) release(held);
    }
    held_.clear();
    unplaced_ = 0;
    if (before) held_.push_back(*before);
    held_.push_back(ch);
  }
  char last() const { return unplaced_ > 0 ? '\\' : held_.back().c; }
  bool second_last_is_backslash() const {
    if (unplaced_ >= 2) return true;
    if (unplaced_ == 1) return !held_.empty() && held_.back().c == '\\';
    return held_.size() >= 2 && held_[held_.size() - 2].c == '\\';
  }
  void drop_last() {
    if (unplaced_ > 0) {
      --unplaced_;
    } else {
      held_.pop_back();
    }
  }
  template <typename Release>
  void flush(Release&& release) {
    for (const Placed& held : held_) release(held);
    for (std::size_t i = 0; i < unplaced_; ++i) release(Placed{'\\', kNowhere});
    held_.clear();
    unplaced_ = 0;
  }

 private:
  static constexpr std::size_t kMostPlaced = 4096;
  std::vector<Placed> held_;
  std::size_t unplaced_ = 0;  // backslashes after held_ whose places are not kept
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

// Reads a file's logical lines one after the other, joined as XScreenSaver's reader joins
// them: a line of at least two characters whose last one is a backslash continues; a last line
// without a newline loses its last two characters when the first of them is a backslash. The
// backslash escapes are applied, and each decoded character goes to `visit`, so that no line
// is ever kept whole.
class LogicalLineReader {
 public:
  explicit LogicalLineReader(std::string_view text) : text_(text) {}
  bool done() const { return pos_ >= text_.size(); }

  template <typename Visit>
  LogicalLine next(Visit&& visit) {
    LogicalLine line;
    line.begin = pos_;
    line.number = number_;
    bool escaped = false;
    std::size_t escape_place = 0;
    const auto after = [](std::size_t place) { return place == kNowhere ? kNowhere : place + 1; };
    const auto decode = [&](Placed ch) {
      if (line.places_known && ch.place == kNowhere) line.places_known = false;
      if (escaped) {
        escaped = false;
        const char c = ch.c == 'n' ? '\n' : ch.c == 'r' ? '\r' : ch.c == 't' ? '\t' : ch.c;
        visit(Decoded{c, escape_place, after(ch.place)});
      } else if (ch.c == '\\') {
        escaped = true;
        escape_place = ch.place;
      } else {
        visit(Decoded{ch.c, ch.place, after(ch.place)});
      }
    };
    JoinedTail& tail = tail_;
    std::size_t joined = 0;
    bool newline = false;
    bool took_empty = false;
    const auto take = [&] {
      const std::size_t start = pos_;
      std::size_t stop = text_.find('\n', start);
      newline = stop != std::string_view::npos;
      if (!newline) stop = text_.size();
      line.last_line = start;
      for (std::size_t i = start; i < stop; ++i) tail.push(Placed{text_[i], i}, decode);
      joined += stop - start;
      took_empty = stop == start;
      pos_ = newline ? stop + 1 : stop;
      ++number_;
    };
    take();
    for (;;) {
      const std::size_t length = joined + (newline ? 1 : 0);
      if (length <= 2) break;
      if (!newline) {
        if (tail.second_last_is_backslash()) {
          tail.drop_last();
          tail.drop_last();
        }
        break;
      }
      if (tail.last() != '\\') break;
      tail.drop_last();
      --joined;
      // An empty line gives up the backslash of a line before it.
      if (took_empty) line.places_known = false;
      if (done()) {
        line.continues_at_end = true;
        break;
      }
      take();
    }
    tail.flush(decode);  // a backslash left over at the very end ends the text
    line.end = pos_;
    return line;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t number_ = 1;
  JoinedTail tail_;  // kept from line to line for its buffer
};

// XScreenSaver squeezes each run of blanks in a command to one space, unless the command has
// quotes or backslashes, strips trailing blanks, and reads a final " -root" as " --root".
std::string squeezed_command(std::string_view in) {
  std::string out;
  for (std::size_t i = 0; i < in.size();) {
    const char c = in[i];
    if (c == '\'' || c == '"' || c == '`' || c == '\\') {
      out.append(in.substr(i));
      break;
    }
    if (c == ' ' || c == '\t') {
      while (i < in.size() && (in[i] == ' ' || in[i] == '\t')) ++i;
      out += ' ';
      continue;
    }
    out += c;
    ++i;
  }
  while (!out.empty() && is_space(out.back())) out.pop_back();
  if (out.size() > 7 && out.ends_with(" -root")) out.replace(out.size() - 6, 6, " --root");
  return out;
}

HackEntry parse_entry(std::string_view text) {
  HackEntry entry;
  std::size_t i = 0;
  const auto skip_spaces = [&] {
    while (i < text.size() && is_space(text[i])) ++i;
  };
  skip_spaces();
  if (i < text.size() && text[i] == '-') {
    entry.enabled = false;
    ++i;
    skip_spaces();
  }
  std::size_t word_end = i;
  while (word_end < text.size() && text[word_end] != ':' && text[word_end] != '"' &&
         !is_space(text[word_end])) {
    ++word_end;
  }
  if (word_end < text.size() && text[word_end] == ':') {
    entry.visual = std::string(text.substr(i, word_end - i));
    i = word_end + 1;
    skip_spaces();
  }
  if (i < text.size() && text[i] == '"') {
    const std::size_t name_begin = ++i;
    while (i < text.size() && text[i] != '"') ++i;
    entry.name = std::string(text.substr(name_begin, i - name_begin));
    if (i < text.size()) ++i;
    skip_spaces();
  }
  entry.command = squeezed_command(text.substr(i));
  return entry;
}

std::uint64_t entry_hash(const HackEntry& entry) {
  Hash hash;
  hash.add(entry.enabled ? '+' : '-');
  hash.add(entry.visual);
  hash.add('\0');
  hash.add(entry.name);
  hash.add('\0');
  hash.add(entry.command);
  return hash.value;
}

struct Span {
  std::size_t begin = kNowhere;
  std::size_t end = kNowhere;
};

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

// The characters between two \n.
struct EntryPiece {
  std::string text;  // all of them, or only the start of a long one
  bool long_one = false;
  Hash all_of_it;
  std::uint64_t up_to_its_end = 0;  // the hash from its first non-blank character to its last
  std::size_t first = kNowhere;     // the place of its first character
  Span first_non_blank;
  std::size_t end = kNowhere;  // after its last non-blank character
  std::size_t length = 0;      // of `text` up to there
  Span separator;              // the \n after it, if any
  Span separator_before;       // the \n before it, if any
};

// Splits the value of a programs: resource at each \n into its entries, as they are decoded,
// and notes of each what the edits need. XScreenSaver strips the blanks at the end of the
// value first, so each entry waits until it is known whether another follows.
class EntrySplitter {
 public:
  EntrySplitter(ProgramsList& list, std::vector<HackEntry>* all) : list_(list), all_(all) {}

  void feed(const Decoded& d) {
    if (d.c == '\n') {
      finish(Span{d.begin, d.end});
      previous_separator_ = Span{d.begin, d.end};
      return;
    }
    EntryPiece& piece = current_;
    if (piece.first == kNowhere) piece.first = d.begin;
    if (piece.first_non_blank.begin == kNowhere && !is_space(d.c)) {
      piece.first_non_blank = {d.begin, d.end};
    }
    if (piece.first_non_blank.begin != kNowhere) piece.all_of_it.add(d.c);
    if (!piece.long_one) {
      piece.text += d.c;
      piece.long_one = all_ == nullptr && piece.text.size() > kLongestEntryKept;
    }
    if (!is_strip_blank(d.c)) {
      piece.end = d.end;
      piece.length = piece.text.size();
      piece.up_to_its_end = piece.all_of_it.value;
      if (waiting_) only_blanks_after_waiting_ = false;
    }
  }
  void finish_list() {
    finish(Span{});
    if (!waiting_) return;
    if (only_blanks_after_waiting_ && !waiting_->long_one) waiting_->text.resize(waiting_->length);
    note(*waiting_);
  }

 private:
  // An entry longer than this is never nagiroo's own; only its start is kept, to name its
  // program, and it is compared by a hash of its characters.
  static constexpr std::size_t kLongestEntryKept = std::size_t{64} << 10;

  void finish(Span separator) {
    if (current_.first_non_blank.begin != kNowhere) {
      current_.separator = separator;
      current_.separator_before = previous_separator_;
      if (waiting_) note(*waiting_);
      if (!waiting_) waiting_.emplace();
      std::swap(*waiting_, current_);
      only_blanks_after_waiting_ = true;
    }
    current_.text.clear();
    current_.long_one = false;
    current_.all_of_it = Hash{};
    current_.up_to_its_end = 0;
    current_.first = kNowhere;
    current_.first_non_blank = Span{};
    current_.end = kNowhere;
    current_.length = 0;
  }

  void note(const EntryPiece& piece) {
    const HackEntry entry = parse_entry(piece.text);
    ProgramsList& list = list_;
    if (all_ != nullptr) all_->push_back(entry);
    const std::uint64_t hash = piece.long_one ? piece.up_to_its_end : entry_hash(entry);
    // A long entry names its program only when the start kept holds all of the program's name.
    const bool nagiroo =
        runs_nagiroo(entry) && (!piece.long_one || entry.command.find(' ') != std::string::npos);
    const bool added = !piece.long_one && is_added_entry(entry);
    list.has_entries = true;
    list.last_entry_end = piece.end;
    list.separator_after_last = piece.separator;
    list.entries = followed_by(list.entries, hash);
    if (!(added && entry.enabled)) list.entries_kept = followed_by(list.entries_kept, hash);
    if (added && !entry.enabled && list.switch_to_remove.begin == kNowhere) {
      // parse_entry takes the first non-blank character for the -.
      list.switch_to_remove = piece.first_non_blank;
      list.switched_end = piece.end;
      HackEntry on = entry;
      on.enabled = true;
      list.entries_switched = followed_by(list.entries_switched, entry_hash(on));
    } else {
      list.entries_switched = followed_by(list.entries_switched, hash);
    }
    if (nagiroo && entry.enabled && !list.running) list.running = entry;
    if (added && entry.enabled) {
      // The entry with the \n after it or, for the last one when none follows, before it.
      Span gone{piece.first, piece.separator.end};
      if (piece.separator.begin == kNowhere) {
        gone = {
            piece.separator_before.begin != kNowhere ? piece.separator_before.begin : piece.first,
            piece.end};
      }
      if (!list.removals.empty() && list.removals.back().end >= gone.begin) {
        list.removals.back().end = std::max(list.removals.back().end, gone.end);
      } else {
        list.removals.push_back(gone);
      }
    } else if (nagiroo) {
      if (added && list.switch_to_remove.begin == piece.first_non_blank.begin) {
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

  ProgramsList& list_;
  std::vector<HackEntry>* all_;
  EntryPiece current_;
  std::optional<EntryPiece> waiting_;  // the entry before, not yet noted
  bool only_blanks_after_waiting_ = true;
  Span previous_separator_;
};

// What a file holds, read in one pass: a digest of every resource and comment but the list
// that counts, with that list's place among them, and the list.
struct FileReading {
  std::uint64_t others = 0;
  std::optional<ProgramsList> programs;
  bool last_line_continues_at_end = false;
};

std::optional<FileReading> read_file_text(std::string_view text, std::string& problem,
                                          std::vector<HackEntry>* all = nullptr) {
  if (text.find('\0') != std::string_view::npos) {
    problem = "it holds a NUL byte, so it is not a text file";
    return std::nullopt;
  }
  FileReading reading;
  std::uint64_t every_line = 0;   // every resource and comment
  std::uint64_t before_list = 0;  // those before the list that counts so far
  std::uint64_t after_list = 0;   // and those after it
  std::uint64_t after_power = 1;  // kSequenceBase to the number of those after it
  LogicalLineReader reader(text);
  // A programs: resource being read, and its entries when asked for.
  std::optional<ProgramsList> candidate;
  std::optional<EntrySplitter> splitter;
  std::vector<HackEntry> candidate_entries;
  while (!reader.done()) {
    enum class Part { leading, key, after_colon, value, comment } part = Part::leading;
    std::size_t key_length = 0;
    bool key_is_programs = true;
    Hash hash;
    splitter.reset();
    candidate.reset();
    const LogicalLine line = reader.next([&](const Decoded& d) {
      hash.add(d.c);
      switch (part) {
        case Part::leading:
          if (is_strip_blank(d.c)) return;
          if (d.c == '#' || d.c == '!' || d.c == ';') {
            part = Part::comment;
            return;
          }
          part = Part::key;
          [[fallthrough]];
        case Part::key:
          if (d.c == ':') {
            part = Part::after_colon;
            if (key_is_programs && key_length == kProgramsKey.size()) {
              candidate_entries.clear();
              splitter.emplace(candidate.emplace(), all != nullptr ? &candidate_entries : nullptr);
            }
            return;
          }
          key_is_programs = key_is_programs && key_length < kProgramsKey.size() &&
                            lower(d.c) == kProgramsKey[key_length];
          ++key_length;
          return;
        case Part::after_colon:
          if (is_strip_blank(d.c)) return;
          part = Part::value;
          [[fallthrough]];
        case Part::value:
          if (splitter) splitter->feed(d);
          return;
        case Part::comment:
          return;
      }
    });
    reading.last_line_continues_at_end = line.continues_at_end;
    if (part == Part::key) {
      problem = "line " + std::to_string(line.number) + " is not \"name: value\"";
      return std::nullopt;
    }
    if (part == Part::leading) continue;  // a blank line
    const std::uint64_t before = every_line;
    every_line = followed_by(every_line, hash.value);
    if (splitter) {
      splitter->finish_list();
      candidate->line = line;
      reading.programs = std::move(candidate);
      if (all != nullptr) *all = std::move(candidate_entries);
      before_list = before;
      after_list = 0;
      after_power = 1;
    } else {
      after_list = followed_by(after_list, hash.value);
      after_power *= kSequenceBase;
    }
  }
  reading.others = reading.programs ? followed_by(before_list, kListMark) * after_power + after_list
                                    : every_line;
  return reading;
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

constexpr std::string_view kCannotAdd =
    "its lines continue in a way that an added line would change";
constexpr std::string_view kCannotRemove =
    "its lines continue in a way that taking a line out would change";

}  // namespace

std::optional<std::vector<HackEntry>> listed_hacks(std::string_view file_text,
                                                   std::string* problem) {
  std::string why;
  std::vector<HackEntry> hacks;
  if (!read_file_text(file_text, why, &hacks)) {
    if (problem != nullptr) *problem = why;
    return std::nullopt;
  }
  return hacks;
}

bool runs_nagiroo(const HackEntry& entry) {
  std::string_view program = entry.command;
  program = program.substr(0, std::min(program.size(), program.find(' ')));
  if (const auto slash = program.rfind('/'); slash != std::string_view::npos) {
    program.remove_prefix(slash + 1);
  }
  return program == "nagiroo";
}

bool is_added_entry(const HackEntry& entry) {
  return entry.command == kNagirooCommand && entry.visual.empty() &&
         (entry.name.empty() || entry.name == "Nagiroo");
}

std::string entry_text(const HackEntry& entry) {
  std::string text = entry.enabled ? "" : "- ";
  if (!entry.visual.empty()) text += entry.visual + ": ";
  if (!entry.name.empty()) text += "\"" + entry.name + "\" ";
  return text + entry.command;
}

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
      return refused(file_text, std::string(kCannotAdd));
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
  if (!list.line.places_known) return refused(file_text, std::string(kCannotAdd));
  if (list.switch_to_remove.begin != kNowhere) {
    // As the last entry it gets its \n too (after the -, so the - keeps its place).
    std::string text =
        list.switched_end == list.last_entry_end && list.separator_after_last.begin == kNowhere
            ? with_entry_appended(file_text, list, "")
            : std::string(file_text);
    text.erase(list.switch_to_remove.begin,
               list.switch_to_remove.end - list.switch_to_remove.begin);
    if (!reads_back_as(text, reading->others, list.entries_switched)) {
      return refused(file_text, std::string(kCannotAdd));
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
    return refused(file_text, std::string(kCannotAdd));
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
  if (!list.line.places_known) return refused(file_text, std::string(kCannotRemove));
  std::string text = without_removals(file_text, list);
  if (!reads_back_as(text, reading->others, list.entries_kept)) {
    return refused(file_text, std::string(kCannotRemove));
  }
  return edit_of(std::move(text), ListChange::removed, &list);
}

std::optional<std::filesystem::path> xscreensaver_file() {
  const HomeFolder home = home_folder();
  if (home.path.empty()) return std::nullopt;
  return home.path / ".xscreensaver";
}

namespace {

// The entries an edit left alone, for a message: `a`, `b`, `c` and 2 more.
std::string named_entries(const ListEdit& edit) {
  std::string names;
  for (const std::string& entry : edit.left_alone) {
    if (!names.empty()) names += ", ";
    names += "`" + entry + "`";
  }
  if (edit.left_alone_count > edit.left_alone.size()) {
    names += " and " + std::to_string(edit.left_alone_count - edit.left_alone.size()) + " more";
  }
  return names;
}

std::string also_left_alone(const ListEdit& edit) {
  if (edit.left_alone_count == 0) return {};
  return "; left the other entries that run nagiroo as they were: " + named_entries(edit);
}

// Reads the file, lets `edit` change its text, and writes the result as the settings store
// writes its file: through a symbolic link (a missing target is made in its folder), under
// the folder's lock, through a temporary file and a rename, with its permissions kept.
ListReport edit_file(
    const std::filesystem::path& file,
    const std::function<ListReport(const std::string& text, bool exists, ListEdit& edit)>& decide) {
  const std::string place = file.string();
  struct stat info {};
  if (::stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    return {1,
            "cannot read " + place + ": " +
                (S_ISDIR(info.st_mode) ? "it is a folder, not a file" : "it is not a plain file") +
                "; left it as it was"};
  }
  std::string why;
  const std::filesystem::path target = link_target(file, why);
  if (target.empty()) return {1, "cannot follow the link " + place + ": " + why};
  const FolderLock lock(target.parent_path());
  if (lock.held()) remove_leftover_temporaries(target);

  std::string text;
  mode_t mode = 0644;
  const ReadResult read = read_plain_file(target, text, &why);
  if (read == ReadResult::failed) {
    return {1, "cannot read " + place + ": " + why + "; left it as it was"};
  }
  if (read == ReadResult::ok && ::stat(target.c_str(), &info) == 0) mode = info.st_mode & 07777;

  ListEdit edit;
  ListReport report = decide(text, read == ReadResult::ok, edit);
  if (report.exit_code != 0 || edit.text == text) return report;
  why = replace_file(target, edit.text, mode);
  if (!why.empty()) return {1, "cannot write " + place + ": " + why + "; left it as it was"};
  return report;
}

}  // namespace

ListReport add_nagiroo_to(const std::filesystem::path& file) {
  const std::string place = file.string();
  return edit_file(file, [&](const std::string& text, bool exists, ListEdit& edit) -> ListReport {
    edit = with_nagiroo_listed(text);
    switch (edit.change) {
      case ListChange::already_listed:
        if (!edit.left_alone.empty()) {
          return {0, place + " already runs nagiroo in its programs: list, as " +
                         named_entries(edit) + "; nothing changed"};
        }
        return {0, place + " already lists Nagiroo; nothing changed"};
      case ListChange::switched_on:
        return {0, "switched on Nagiroo in the programs: list of " + place +
                       " (its entry was there, switched off)" + also_left_alone(edit)};
      case ListChange::added:
        return {0, (exists ? "added Nagiroo to the programs: list of " + place
                           : "created " + place + " with Nagiroo in its programs: list") +
                       also_left_alone(edit)};
      default:
        return {1, "cannot add Nagiroo to " + place + ": " + edit.problem + "; left it as it was"};
    }
  });
}

ListReport remove_nagiroo_from(const std::filesystem::path& file) {
  const std::string place = file.string();
  return edit_file(file, [&](const std::string& text, bool exists, ListEdit& edit) -> ListReport {
    if (!exists) {
      edit.text = text;
      return {0, "there is no " + place + "; nothing changed"};
    }
    edit = without_nagiroo_listed(text);
    switch (edit.change) {
      case ListChange::not_listed:
        if (edit.left_alone_count > 0) {
          return {0, place + " has no switched-on entry \"" + std::string(kNagirooCommand) +
                         "\" of --add-to-xscreensaver to take out; left the entries that run "
                         "nagiroo as they were: " +
                         named_entries(edit) + "; nothing changed"};
        }
        return {0, place + " does not list Nagiroo; nothing changed"};
      case ListChange::removed:
        return {0, "took Nagiroo out of the programs: list of " + place + also_left_alone(edit)};
      default:
        return {
            1, "cannot take Nagiroo out of " + place + ": " + edit.problem + "; left it as it was"};
    }
  });
}

}  // namespace nagiroo::linux_entry
