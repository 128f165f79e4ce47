/*
 * Reads, extends or trims the list of hacks in an XScreenSaver settings file. The text is cut into
 * physical lines, which are joined into logical ones, decoded and split into key and value; tables
 * filled on the way lead from each decoded character back to its line and column. Edits change a
 * copy of the physical lines, so the user's layout is kept, and the new text is accepted only if
 * parsing it again gives the expected hacks and the same other lines. The functions on paths wrap
 * these text edits in link following, locking and replacement of the file.
 */
#include "platform/x11/xscreensaver_programs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <utility>

#include "platform/x11/home_folder.h"
#include "platform/x11/plain_file.h"

namespace nagiroo::x11 {
namespace {

constexpr std::string_view kProgramsKey = "programs";

// The blanks stripped around a resource line and its value. The newline is one of them, so a \n
// escape that ends a list falls outside the value once decoded.
bool is_strip_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Wider than is_strip_blank() by \v and \f; used inside the list, for segments and entries.
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Lowers only A to Z, by adding 32, so the result does not depend on the locale: "Programs"
// matches "programs".
bool same_name(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

struct PhysicalLine {
  std::string content;  // without its newline
  // Only the last line of a text can lack it, and join_lines() reads such a line by a different
  // rule.
  bool has_newline = false;
};

// "a\nb" gives two lines, the second without a newline; "a\n" gives one line, not a second empty
// one. joined_text() undoes this exactly.
std::vector<PhysicalLine> split_physical_lines(std::string_view text) {
  std::vector<PhysicalLine> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    if (end == std::string_view::npos) {
      lines.push_back({std::string(text), false});
      break;
    }
    lines.push_back({std::string(text.substr(0, end)), true});
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Where one character of the joined text stands in the file. It is kept per character because the
// two halves of an escape may stand on different lines.
struct Origin {
  std::size_t line = 0;  // physical line
  std::size_t column = 0;
};

// One resource line as XScreenSaver's reader joins and decodes it.
struct LogicalLine {
  std::size_t first = 0;  // its physical lines: [first, first + count)
  std::size_t count = 0;
  bool continues_at_end = false;  // its last line ends in a backslash and nothing follows
  std::string joined;             // the lines' text, continuation backslashes taken out
  // Runs parallel to `joined`, one origin per character, so the two must grow and shrink together.
  std::vector<Origin> joined_from;
  std::string decoded;                                            // backslash escapes applied
  std::vector<std::pair<std::size_t, std::size_t>> decoded_from;  // joined [begin, end)
  bool is_resource = false;                                       // neither blank nor a comment
  // Stays true for blank lines and comments; only a resource without a colon turns it false.
  bool parsable = true;                                           // a resource with its colon
  std::string key;
  std::size_t value_begin = 0;  // the value in `decoded`, blanks around it stripped
  std::size_t value_end = 0;
};

// Joins continued lines exactly as XScreenSaver's reader does: a line of at least two
// characters whose last one is a backslash continues; a last line without a newline loses its
// last two characters when the first of them is a backslash.
LogicalLine join_lines(const std::vector<PhysicalLine>& lines, std::size_t& next) {
  LogicalLine logical;
  logical.first = next;
  const auto take = [&](std::size_t index) {
    const std::string& content = lines[index].content;
    for (std::size_t column = 0; column < content.size(); ++column) {
      logical.joined += content[column];
      logical.joined_from.push_back({index, column});
    }
  };
  take(next);
  bool newline = lines[next].has_newline;
  ++next;
  for (;;) {
    // Counts the newline and all the text joined so far, not the latest line alone. A first line
    // that is just a backslash has length 2 and does not continue; the same line after other text
    // does.
    const std::size_t length = logical.joined.size() + (newline ? 1 : 0);
    if (length <= 2) break;
    if (!newline) {
      // Without a newline the test falls on the last character but one: a final "a: b\c" is read
      // as "a: b".
      if (logical.joined[length - 2] == '\\') {
        logical.joined.resize(length - 2);
        logical.joined_from.resize(length - 2);
      }
      break;
    }
    if (logical.joined.back() != '\\') break;
    logical.joined.pop_back();
    logical.joined_from.pop_back();
    if (next >= lines.size()) {
      // The backslash is already gone from `joined`, so this flag is what tells the edits that a
      // line put after this one would be joined to it.
      logical.continues_at_end = true;
      break;
    }
    take(next);
    newline = lines[next].has_newline;
    ++next;
  }
  logical.count = next - logical.first;
  return logical;
}

void decode(LogicalLine& logical) {
  const std::string& in = logical.joined;
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\') {
      logical.decoded += in[i];
      logical.decoded_from.push_back({i, i + 1});
      continue;
    }
    // A backslash at the very end ends the text; any other escapes the next character.
    if (i + 1 >= in.size()) break;
    const char next = in[i + 1];
    logical.decoded += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
    logical.decoded_from.push_back({i, i + 2});
    ++i;
  }
}

// Works on decoded text, so blanks and newlines that came from escapes are stripped like typed
// ones.
void split_resource(LogicalLine& logical) {
  const std::string& text = logical.decoded;
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && is_strip_blank(text[begin])) ++begin;
  while (end > begin && is_strip_blank(text[end - 1])) --end;
  // Blank lines and comments leave here with is_resource false and parsable true, so parse_file()
  // keeps them without complaint.
  if (begin == end || text[begin] == '#' || text[begin] == '!' || text[begin] == ';') return;
  logical.is_resource = true;
  const std::size_t colon = text.find(':', begin);
  if (colon == std::string::npos || colon >= end) {
    logical.parsable = false;
    return;
  }
  // Blanks before the colon stay in the key, so "programs :" is not taken for the list.
  logical.key = text.substr(begin, colon - begin);
  std::size_t value_begin = colon + 1;
  while (value_begin < end && is_strip_blank(text[value_begin])) ++value_begin;
  // An empty value gets equal ends, which marks a list without entries.
  logical.value_begin = value_begin;
  logical.value_end = std::max(value_begin, end);
}

// `logical` refers to `lines` by index, so the two must stay as parsed; the edits build a separate
// vector of lines.
struct ResourceFile {
  std::vector<PhysicalLine> lines;
  std::vector<LogicalLine> logical;
  std::optional<std::size_t> programs;  // the logical line XScreenSaver takes the list from
};

// One resource without a colon fails the whole text, so a file understood only in part is not
// edited.
std::optional<ResourceFile> parse_file(std::string_view text, std::string& problem) {
  if (text.find('\0') != std::string_view::npos) {
    problem = "it holds a NUL byte, so it is not a text file";
    return std::nullopt;
  }
  ResourceFile file;
  file.lines = split_physical_lines(text);
  std::size_t next = 0;
  while (next < file.lines.size()) {
    LogicalLine logical = join_lines(file.lines, next);
    decode(logical);
    split_resource(logical);
    if (!logical.parsable) {
      // Counted from 1, and the first physical line when several were joined.
      problem = "line " + std::to_string(logical.first + 1) + " is not \"name: value\"";
      return std::nullopt;
    }
    // A later programs resource replaces an earlier one as the list; the earlier one then counts
    // among the other lines.
    if (logical.is_resource && same_name(logical.key, kProgramsKey)) {
      file.programs = file.logical.size();
    }
    file.logical.push_back(std::move(logical));
  }
  return file;
}

// XScreenSaver squeezes each run of blanks in a command to one space, unless the command has
// quotes or backslashes, strips trailing blanks, and reads a final " -root" as " --root".
std::string squeezed_command(std::string_view in) {
  std::string out;
  for (std::size_t i = 0; i < in.size();) {
    const char c = in[i];
    // From the first quote or backslash on, the text is copied as it stands; the blanks before it
    // are already squeezed.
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
  // "foo -root" becomes "foo --root". The size test leaves a one-letter command with " -root", 7
  // characters, as it is.
  if (out.size() > 7 && out.ends_with(" -root")) out.replace(out.size() - 6, 6, " --root");
  return out;
}

// Reads an optional '-' that turns the entry off, an optional visual with its colon, an optional
// quoted name, and the rest as the command. So - GL: "Big Bear" bear  -root gives enabled false,
// visual GL, name Big Bear and command "bear --root". No text is refused: a part that is absent is
// skipped.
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
  // Only a colon straight after the word makes it a visual; otherwise `i` has not moved and the
  // word is still there for the command.
  if (word_end < text.size() && text[word_end] == ':') {
    entry.visual = std::string(text.substr(i, word_end - i));
    i = word_end + 1;
    skip_spaces();
  }
  if (i < text.size() && text[i] == '"') {
    // A name without its closing quote runs to the end of the text and leaves the command empty.
    const std::size_t name_begin = ++i;
    while (i < text.size() && text[i] != '"') ++i;
    entry.name = std::string(text.substr(name_begin, i - name_begin));
    if (i < text.size()) ++i;
    skip_spaces();
  }
  entry.command = squeezed_command(text.substr(i));
  return entry;
}

// A piece of the programs value between two \n: one entry, or only blanks.
struct Segment {
  std::size_t begin = 0;  // in LogicalLine::decoded
  std::size_t end = 0;
  bool blank = true;
};

// Cuts the value at its decoded newlines: "one\n\ntwo" gives three segments, the middle one blank.
// The loop includes value_end to close the last segment, and tests for it before reading the
// character, since value_end may equal the size of `decoded`.
std::vector<Segment> segments_of(const LogicalLine& logical) {
  std::vector<Segment> segments;
  std::size_t begin = logical.value_begin;
  for (std::size_t i = logical.value_begin; i <= logical.value_end; ++i) {
    if (i == logical.value_end || logical.decoded[i] == '\n') {
      Segment segment{begin, i, true};
      for (std::size_t j = begin; j < i; ++j)
        segment.blank = segment.blank && is_space(logical.decoded[j]);
      segments.push_back(segment);
      begin = i + 1;
    }
  }
  return segments;
}

std::vector<HackEntry> entries_of(const LogicalLine& logical) {
  std::vector<HackEntry> entries;
  if (logical.value_begin == logical.value_end) return entries;
  for (const Segment& segment : segments_of(logical)) {
    // Skipping blank segments lets with_nagiroo_listed() add a \n without checking whether the
    // list already ends in one.
    if (segment.blank) continue;
    entries.push_back(parse_entry(
        std::string_view(logical.decoded).substr(segment.begin, segment.end - segment.begin)));
  }
  return entries;
}

std::vector<HackEntry> programs_of(const ResourceFile& file) {
  if (!file.programs) return {};
  return entries_of(file.logical[*file.programs]);
}

// Every resource and comment other than the programs list, decoded, in order: what an edit
// must leave as it was.
std::vector<std::string> other_lines(const ResourceFile& file) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < file.logical.size(); ++i) {
    if (file.programs && i == *file.programs) {
      // Holds the list's place, so a comparison also notices when the list has moved among the
      // other lines.
      lines.push_back("<programs>");
      continue;
    }
    lines.push_back(file.logical[i].decoded);
  }
  return lines;
}

std::string joined_text(const std::vector<PhysicalLine>& lines) {
  std::string text;
  for (const PhysicalLine& line : lines) {
    text += line.content;
    if (line.has_newline) text += '\n';
  }
  return text;
}

// Reads the edited text back and checks it says what the edit meant: the same other lines,
// and this list of hacks.
bool reads_back_as(std::string_view text, const std::vector<std::string>& others,
                   const std::vector<HackEntry>& hacks) {
  std::string problem;
  const auto file = parse_file(text, problem);
  // The hacks are compared as parsed, so blanks that parsing drops make no difference.
  return file && other_lines(*file) == others && programs_of(*file) == hacks;
}

// Hands back the input text, so a caller that takes the result's text still has the original.
ListEdit refused(std::string_view text, std::string problem) {
  return {ListChange::refused, std::string(text), std::move(problem)};
}

}  // namespace

// Tells a text that does not parse (nullopt, with the reason if `problem` is not null) from one
// that lists no hacks (an empty vector).
std::optional<std::vector<HackEntry>> listed_hacks(std::string_view file_text,
                                                   std::string* problem) {
  std::string why;
  const auto file = parse_file(file_text, why);
  if (!file) {
    if (problem != nullptr) *problem = why;
    return std::nullopt;
  }
  return programs_of(*file);
}

// Compares the command's first word without its folder: "/usr/bin/nagiroo --root" matches,
// "nagiroo2" does not. The enabled flag plays no part, so an entry turned off counts as listed and
// is removed like the others.
bool runs_nagiroo(const HackEntry& entry) {
  std::string_view program = entry.command;
  // Without a space find() gives npos, and min() then takes the whole command.
  program = program.substr(0, std::min(program.size(), program.find(' ')));
  if (const auto slash = program.rfind('/'); slash != std::string_view::npos) {
    program.remove_prefix(slash + 1);
  }
  return program == "nagiroo";
}

// Puts the entry after the existing ones, or a new programs resource at the end of the text. A
// text that already lists nagiroo comes back unchanged, so adding twice leaves one entry.
ListEdit with_nagiroo_listed(std::string_view file_text) {
  std::string problem;
  const auto parsed = parse_file(file_text, problem);
  if (!parsed) return refused(file_text, problem);
  const ResourceFile& file = *parsed;
  std::vector<HackEntry> hacks = programs_of(file);
  if (std::ranges::any_of(hacks, runs_nagiroo)) {
    return {ListChange::already_listed, std::string(file_text), {}};
  }

  std::vector<PhysicalLine> lines = file.lines;
  const std::string entry_line = "  " + std::string(kNagirooHackEntry);
  std::vector<std::string> others = other_lines(file);
  if (!file.programs) {
    // A newline can change how that line reads: a final "a: b\c" means "a: b" without one and "a:
    // bc" with one. The check at the end then refuses the edit.
    if (!lines.empty()) lines.back().has_newline = true;
    // A last line that continues would swallow the new resource: end it with an empty line.
    if (!file.logical.empty() && file.logical.back().continues_at_end) lines.push_back({"", true});
    lines.push_back({"programs:\\", true});
    lines.push_back({entry_line, true});
    others.push_back("<programs>");
  } else {
    const LogicalLine& programs = file.logical[*file.programs];
    const bool has_entries = programs.value_begin < programs.value_end;
    const std::size_t last = programs.first + programs.count - 1;
    // The list's final backslash already joins the inserted line to it, so that line itself must
    // open with the \n that parts it from the entries before.
    if (programs.continues_at_end) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last) + 1,
                   PhysicalLine{(has_entries ? "\\n" : "") + entry_line, true});
    } else {
      // "  one" becomes "  one\n\": the \n ends that entry and the last backslash joins the
      // inserted line. An empty list needs only the backslash.
      lines[last].content += has_entries ? "\\n\\" : "\\";
      lines[last].has_newline = true;
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last) + 1,
                   PhysicalLine{entry_line, true});
    }
  }
  hacks.push_back(parse_entry(kNagirooHackEntry));
  std::string text = joined_text(lines);
  // `others` and `hacks` hold what the text should say, worked out apart from it; any mismatch
  // drops the edit.
  if (!reads_back_as(text, others, hacks)) {
    return refused(file_text, "its lines continue in a way that an added line would change");
  }
  return {ListChange::added, std::move(text), {}};
}

// Takes out every entry that runs nagiroo, not just the first. The entries are marked in the
// decoded text, the marks are carried back to lines and columns, and the list's lines are rebuilt
// without them.
ListEdit without_nagiroo_listed(std::string_view file_text) {
  std::string problem;
  const auto parsed = parse_file(file_text, problem);
  if (!parsed) return refused(file_text, problem);
  const ResourceFile& file = *parsed;
  std::vector<HackEntry> hacks = programs_of(file);
  if (!std::ranges::any_of(hacks, runs_nagiroo)) {
    return {ListChange::not_listed, std::string(file_text), {}};
  }
  // An entry was found, so file.programs is set here.
  const LogicalLine& programs = file.logical[*file.programs];

  // Which decoded characters go: each nagiroo entry with the \n after it, or, for the last
  // one when nothing follows, the \n before it.
  const std::vector<Segment> segments = segments_of(programs);
  // A set, because two neighbouring entries can both mark the \n between them.
  std::set<std::size_t> gone;
  for (std::size_t s = 0; s < segments.size(); ++s) {
    const Segment& segment = segments[s];
    if (segment.blank) continue;
    const std::string_view text(programs.decoded);
    if (!runs_nagiroo(parse_entry(text.substr(segment.begin, segment.end - segment.begin)))) {
      continue;
    }
    for (std::size_t i = segment.begin; i < segment.end; ++i) gone.insert(i);
    // A list may end in \n, which the value's stripping hides: the last entry takes that one.
    const std::size_t following =
        s + 1 < segments.size() ? segment.end : programs.decoded.find('\n', segment.end);
    if (following != std::string::npos) {
      for (std::size_t i = segment.end; i <= following; ++i) gone.insert(i);
    } else if (s > 0) {
      // In "one\n  nagiroo" the \n before goes too, so no separator is left at the end. The first
      // segment has none before it.
      gone.insert(segment.begin - 1);
    }
  }

  // The physical characters behind them.
  std::set<std::pair<std::size_t, std::size_t>> gone_columns;
  for (const std::size_t index : gone) {
    // A \n escape is one decoded character but two joined ones, so its backslash and its n are
    // both marked.
    const auto [begin, end] = programs.decoded_from[index];
    for (std::size_t j = begin; j < end; ++j) {
      const Origin origin = programs.joined_from[j];
      gone_columns.insert({origin.line, origin.column});
    }
  }

  std::vector<PhysicalLine> lines(file.lines.begin(),
                                  file.lines.begin() + static_cast<std::ptrdiff_t>(programs.first));
  const std::size_t last = programs.first + programs.count - 1;
  bool last_kept = false;
  for (std::size_t index = programs.first; index <= last; ++index) {
    const PhysicalLine& line = file.lines[index];
    const bool continued = index < last || programs.continues_at_end;
    const std::size_t body = line.content.size() - (continued ? 1 : 0);
    std::string kept;
    // Tells a line emptied by the removal from one that was blank before; only the former may be
    // dropped.
    bool lost_any = false;
    for (std::size_t column = 0; column < body; ++column) {
      if (gone_columns.contains({index, column})) {
        lost_any = true;
      } else {
        kept += line.content[column];
      }
    }
    const bool only_blanks = kept.find_first_not_of(" \t") == std::string::npos;
    // The first line stays even when little is left of it, because the resource starts there.
    if (index != programs.first && lost_any && only_blanks) continue;
    lines.push_back({kept + (continued ? "\\" : ""), line.has_newline});
    // Stays false when the last line is dropped. The line before it then still ends in a
    // backslash, which would join the next resource to the list.
    last_kept = index == last;
  }
  // When the list's old last line went, the line now last ends the list as it did.
  if (!last_kept && !programs.continues_at_end) lines.back().content.pop_back();
  lines.insert(lines.end(), file.lines.begin() + static_cast<std::ptrdiff_t>(last) + 1,
               file.lines.end());

  std::erase_if(hacks, runs_nagiroo);
  std::string text = joined_text(lines);
  if (!reads_back_as(text, other_lines(file), hacks)) {
    return refused(file_text, "its lines continue in a way that taking a line out would change");
  }
  return {ListChange::removed, std::move(text), {}};
}

// Gives nullopt when the home folder is unknown; whether the file exists is not checked here.
std::optional<std::filesystem::path> xscreensaver_file() {
  const HomeFolder home = home_folder();
  if (home.path.empty()) return std::nullopt;
  return home.path / ".xscreensaver";
}

namespace {

// Reads the file, lets `edit` change its text, and writes the result as the settings store
// writes its file: through a symbolic link (a missing target is made in its folder), under
// the folder's lock, through a temporary file and a rename, with its permissions kept.
ListReport edit_file(
    const std::filesystem::path& file,
    const std::function<ListReport(const std::string& text, bool exists, ListEdit& edit)>& decide) {
  const std::string place = file.string();
  struct stat info {};
  // stat() follows links, so a link to a folder is refused too. When stat() fails, as for a
  // missing file, the edit goes on, since the file may have to be created.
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
  // Leftovers go only under the lock; without it, one of them could be a file another process is
  // still writing.
  if (lock.held()) remove_leftover_temporaries(target);

  std::string text;
  // For a newly made file; an existing one passes on its own permission bits, taken from the
  // link's target.
  mode_t mode = 0644;
  const ReadResult read = read_plain_file(target, text, &why);
  if (read == ReadResult::failed) {
    return {1, "cannot read " + place + ": " + why + "; left it as it was"};
  }
  if (read == ReadResult::ok && ::stat(target.c_str(), &info) == 0) mode = info.st_mode & 07777;

  ListEdit edit;
  ListReport report = decide(text, read == ReadResult::ok, edit);
  // An unchanged text is not written back, so the file keeps its time of change. The report is
  // made before the write, and a failed write replaces it.
  if (report.exit_code != 0 || edit.text == text) return report;
  why = replace_file(target, edit.text, mode);
  if (!why.empty()) return {1, "cannot write " + place + ": " + why + "; left it as it was"};
  return report;
}

}  // namespace

// Succeeds with code 0 also when nagiroo is already listed, so it can be repeated.
ListReport add_nagiroo_to(const std::filesystem::path& file) {
  const std::string place = file.string();
  return edit_file(file, [&](const std::string& text, bool exists, ListEdit& edit) -> ListReport {
    edit = with_nagiroo_listed(text);
    switch (edit.change) {
      case ListChange::already_listed:
        return {0, place + " already lists Nagiroo; nothing changed"};
      case ListChange::added:
        return {0, exists ? "added Nagiroo to the programs: list of " + place
                          : "created " + place + " with Nagiroo in its programs: list"};
      // A refused edit ends here; the code 1 also keeps edit_file() from writing.
      default:
        return {1, "cannot add Nagiroo to " + place + ": " + edit.problem + "; left it as it was"};
    }
  });
}

ListReport remove_nagiroo_from(const std::filesystem::path& file) {
  const std::string place = file.string();
  return edit_file(file, [&](const std::string& text, bool exists, ListEdit& edit) -> ListReport {
    if (!exists) {
      // Equal texts tell edit_file() that there is nothing to write, so a missing file is not
      // created.
      edit.text = text;
      return {0, "there is no " + place + "; nothing changed"};
    }
    edit = without_nagiroo_listed(text);
    switch (edit.change) {
      case ListChange::not_listed:
        return {0, place + " does not list Nagiroo; nothing changed"};
      case ListChange::removed:
        return {0, "took Nagiroo out of the programs: list of " + place};
      default:
        return {
            1, "cannot take Nagiroo out of " + place + ": " + edit.problem + "; left it as it was"};
    }
  });
}

}  // namespace nagiroo::x11
