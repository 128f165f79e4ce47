#include "platform/xscreensaver_list/xscreensaver_resource_reader.h"

#include <algorithm>
#include <utility>

#include "program/translation.h"

namespace nagiroo::linux_entry {
namespace {

constexpr std::string_view kProgramsKey = "programs";

bool is_strip_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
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

}  // namespace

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

namespace {

// The characters between two \n, as they come.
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
// and hands each to the listener. XScreenSaver strips the blanks at the end of the value
// first, so each entry waits until it is known whether another follows.
class EntrySplitter {
 public:
  EntrySplitter(ProgramsListener& listener, bool whole_entries)
      : listener_(listener), whole_entries_(whole_entries) {}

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
      piece.long_one = !whole_entries_ && piece.text.size() > kLongestEntryKept;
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
    hand_on(*waiting_);
  }

 private:
  // An entry longer than this is never nagiroo's own; only its start is kept, to name its
  // program, and it is compared by a hash of its characters.
  static constexpr std::size_t kLongestEntryKept = std::size_t{64} << 10;

  void finish(Span separator) {
    if (current_.first_non_blank.begin != kNowhere) {
      current_.separator = separator;
      current_.separator_before = previous_separator_;
      if (waiting_) hand_on(*waiting_);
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

  void hand_on(const EntryPiece& piece) {
    ListedEntry listed;
    listed.entry = parse_entry(piece.text);
    listed.long_one = piece.long_one;
    listed.hash = piece.long_one ? piece.up_to_its_end : entry_hash(listed.entry);
    listed.first = piece.first;
    listed.first_non_blank = piece.first_non_blank;
    listed.end = piece.end;
    listed.separator = piece.separator;
    listed.separator_before = piece.separator_before;
    listener_.entry(listed);
  }

  ProgramsListener& listener_;
  bool whole_entries_;
  EntryPiece current_;
  std::optional<EntryPiece> waiting_;  // the entry before, not yet handed on
  bool only_blanks_after_waiting_ = true;
  Span previous_separator_;
};

// The entries of the last programs: resource, whole.
class EntryCollector final : public ProgramsListener {
 public:
  void list_begins() override { candidate_.clear(); }
  void entry(const ListedEntry& listed) override { candidate_.push_back(listed.entry); }
  void list_ends(const LogicalLine&) override { entries = std::move(candidate_); }

  std::vector<HackEntry> entries;

 private:
  std::vector<HackEntry> candidate_;
};

}  // namespace

std::optional<ResourceDigest> read_resources(std::string_view text, std::string& problem,
                                             ProgramsListener& listener, bool whole_entries) {
  if (text.find('\0') != std::string_view::npos) {
    problem = tr("it holds a NUL byte, so it is not a text file");
    return std::nullopt;
  }
  ResourceDigest reading;
  bool has_list = false;
  std::uint64_t every_line = 0;   // every resource and comment
  std::uint64_t before_list = 0;  // those before the list that counts so far
  std::uint64_t after_list = 0;   // and those after it
  std::uint64_t after_power = 1;  // kSequenceBase to the number of those after it
  LogicalLineReader reader(text);
  // The entries of a programs: resource being read.
  std::optional<EntrySplitter> splitter;
  while (!reader.done()) {
    enum class Part { leading, key, after_colon, value, comment } part = Part::leading;
    std::size_t key_length = 0;
    bool key_is_programs = true;
    Hash hash;
    splitter.reset();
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
              listener.list_begins();
              splitter.emplace(listener, whole_entries);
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
      problem = fill_in(tr("line {number} is not \"name: value\""),
                        {{"number", std::to_string(line.number)}});
      return std::nullopt;
    }
    if (part == Part::leading) continue;  // a blank line
    const std::uint64_t before = every_line;
    every_line = followed_by(every_line, hash.value);
    if (splitter) {
      splitter->finish_list();
      listener.list_ends(line);
      has_list = true;
      before_list = before;
      after_list = 0;
      after_power = 1;
    } else {
      after_list = followed_by(after_list, hash.value);
      after_power *= kSequenceBase;
    }
  }
  reading.others =
      has_list ? followed_by(before_list, kListMark) * after_power + after_list : every_line;
  return reading;
}

std::optional<std::vector<HackEntry>> listed_hacks(std::string_view file_text,
                                                   std::string* problem) {
  std::string why;
  EntryCollector collector;
  if (!read_resources(file_text, why, collector, true)) {
    if (problem != nullptr) *problem = why;
    return std::nullopt;
  }
  return std::move(collector.entries);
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

}  // namespace nagiroo::linux_entry
