// nagiroo's entry in the programs: list of ~/.xscreensaver: the text edits over a table of
// files as XScreenSaver writes them and people edit them, and the file operations over a
// table of files on disk.
#include "platform/x11/xscreensaver_programs.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace nagiroo::x11 {
namespace {

namespace fs = std::filesystem;

// The entry that adding is expected to write: switched on, no visual, with a display name and its
// command.
const HackEntry kNagiroo{true, "", "Nagiroo", "nagiroo --root"};

// Takes the command first, unlike HackEntry itself, because most expected entries differ in
// nothing else.
HackEntry hack(std::string command, std::string name = "", bool enabled = true,
               std::string visual = "") {
  return {enabled, std::move(visual), std::move(name), std::move(command)};
}

// Parses a text the test expects to be readable. EXPECT rather than ASSERT, since ASSERT cannot be
// used in a function that returns a value; after a failure the empty list lets the caller go on,
// with the parser's problem and the text already printed.
std::vector<HackEntry> hacks_in(std::string_view text) {
  std::string problem;
  const auto hacks = listed_hacks(text, &problem);
  EXPECT_TRUE(hacks.has_value()) << problem << "\n" << text;
  return hacks.value_or(std::vector<HackEntry>{});
}

// The layout XScreenSaver's settings program writes: the list starts on the line after the
// key, each entry ends in \n and a continuation, the last one in neither.
constexpr std::string_view kWrittenByXScreenSaver =
    "# XScreenSaver Preferences File\n"
    "mode:\t\tone\n"
    "selected:\t2\n"
    "\n"
    "programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "  GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "-\t\t\t\tpyro --root\t\t\t\t    \\n\\\n"
    "\t\t\t\tattraction --root\n"
    "\n"
    "pointerHysteresis: 10\n";

// The entries of the text above in its order: "GL:" becomes the visual, and the leading dash
// becomes enabled = false.
const std::vector<HackEntry> kWrittenHacks{
    hack("maze --root"), hack("superquadrics --root", "", true, "GL"),
    hack("pyro --root", "", false), hack("attraction --root")};

struct AddCase {
  // Becomes the last part of the test's name, so it must be unique in its table and hold only
  // letters, digits and underscores.
  const char* label;
  std::string before;
  ListChange change;
  std::string after;  // the whole new text; for already_listed and refused, `before`
  // What the new text must parse to, in list order. Left empty in the refused cases, where it is
  // not compared.
  std::vector<HackEntry> hacks_after;
};

class AddingNagiroo : public ::testing::TestWithParam<AddCase> {};

// Checks each edit twice over: the exact text, which guards spacing and unrelated lines, and the
// parsed list, which shows that the new text still means what it should. The edit's output is then
// fed back in to show that a second run changes nothing.
TEST_P(AddingNagiroo, AppendsTheEntryAndKeepsEveryOtherLine) {
  const AddCase& c = GetParam();
  const ListEdit edit = with_nagiroo_listed(c.before);
  EXPECT_EQ(edit.change, c.change) << edit.problem;
  EXPECT_EQ(edit.text, c.after);
  // A refused text is one the parser could not read, so there is no list to compare.
  if (c.change != ListChange::refused) {
    EXPECT_EQ(hacks_in(edit.text), c.hacks_after);
  }
  // Adding twice changes nothing the second time.
  const ListEdit again = with_nagiroo_listed(edit.text);
  // Added and already_listed both lead to already_listed here. A refused text comes back unchanged
  // and is refused again for the same reason.
  EXPECT_EQ(again.change,
            c.change == ListChange::refused ? ListChange::refused : ListChange::already_listed);
  EXPECT_EQ(again.text, edit.text);
}

// In these literals a doubled backslash before n is the two-character separator between entries,
// while a backslash followed by a real newline continues the line. Appending to "maze --root" thus
// writes separator, continuation, newline, and then the entry indented by two spaces. Where the
// list already ends in a continuation, only a separator and the entry follow. A file without a
// list gets a new programs: key at its end. The NUL case gives its length, 12, because a string
// built from the bare literal would stop at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Files, AddingNagiroo,
    ::testing::Values(
        AddCase{"Empty",
                "",
                ListChange::added,
                "programs:\\\n  \"Nagiroo\"  nagiroo --root\n",
                {kNagiroo}},
        AddCase{"OtherResourcesOnly",
                "mode: one\ntimeout: 0:10:00\n",
                ListChange::added,
                "mode: one\ntimeout: 0:10:00\nprograms:\\\n  \"Nagiroo\"  nagiroo --root\n",
                {kNagiroo}},
        AddCase{"NoNewlineAtTheEnd",
                "mode: one",
                ListChange::added,
                "mode: one\nprograms:\\\n  \"Nagiroo\"  nagiroo --root\n",
                {kNagiroo}},
        AddCase{"WrittenByXScreenSaver",
                std::string(kWrittenByXScreenSaver),
                ListChange::added,
                "# XScreenSaver Preferences File\n"
                "mode:\t\tone\n"
                "selected:\t2\n"
                "\n"
                "programs:\t\t\t\t\t\t\t\t      \\\n"
                "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
                "  GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
                "-\t\t\t\tpyro --root\t\t\t\t    \\n\\\n"
                "\t\t\t\tattraction --root\\n\\\n"
                "  \"Nagiroo\"  nagiroo --root\n"
                "\n"
                "pointerHysteresis: 10\n",
                {hack("maze --root"), hack("superquadrics --root", "", true, "GL"),
                 hack("pyro --root", "", false), hack("attraction --root"), kNagiroo}},
        AddCase{"AnEntryContinuedOverTwoLines",
                "programs: \\\n"
                "  \"Qix (linear)\"  qix -root -count 5\t      \\\n"
                "\t\t  -linear -segments 250\t    \\n\\\n"
                "  maze -root\n",
                ListChange::added,
                "programs: \\\n"
                "  \"Qix (linear)\"  qix -root -count 5\t      \\\n"
                "\t\t  -linear -segments 250\t    \\n\\\n"
                "  maze -root\\n\\\n"
                "  \"Nagiroo\"  nagiroo --root\n",
                {hack("qix -root -count 5 -linear -segments 250", "Qix (linear)"),
                 hack("maze --root"), kNagiroo}},
        AddCase{"ListOnTheKeyLine",
                "programs: maze --root\\nqix --root\nlock: False\n",
                ListChange::added,
                "programs: maze --root\\nqix --root\\n\\\n  \"Nagiroo\"  nagiroo --root\n"
                "lock: False\n",
                {hack("maze --root"), hack("qix --root"), kNagiroo}},
        AddCase{"EmptyList",
                "programs:\n",
                ListChange::added,
                "programs:\\\n  \"Nagiroo\"  nagiroo --root\n",
                {kNagiroo}},
        AddCase{"TheLastOfTwoListsCounts",
                "programs: maze --root\nPROGRAMS: qix --root\n",
                ListChange::added,
                "programs: maze --root\nPROGRAMS: qix --root\\n\\\n"
                "  \"Nagiroo\"  nagiroo --root\n",
                {hack("qix --root"), kNagiroo}},
        AddCase{"ABlankBeforeTheColonIsAnotherName",
                "programs : nagiroo --root\n",
                ListChange::added,
                "programs : nagiroo --root\nprograms:\\\n  \"Nagiroo\"  nagiroo --root\n",
                {kNagiroo}},
        AddCase{"ACommentIsNoEntry",
                "! programs: nagiroo --root\n# nagiroo\n",
                ListChange::added,
                "! programs: nagiroo --root\n# nagiroo\nprograms:\\\n"
                "  \"Nagiroo\"  nagiroo --root\n",
                {kNagiroo}},
        AddCase{"ListContinuedIntoTheEndOfTheFile",
                "programs: maze --root \\n\\\n",
                ListChange::added,
                "programs: maze --root \\n\\\n\\n  \"Nagiroo\"  nagiroo --root\n",
                {hack("maze --root"), kNagiroo}},
        AddCase{"AlreadyListed",
                "programs:\\\n  maze --root\\n\\\n  \"Nagiroo\"  nagiroo --root\n",
                ListChange::already_listed,
                "programs:\\\n  maze --root\\n\\\n  \"Nagiroo\"  nagiroo --root\n",
                {hack("maze --root"), kNagiroo}},
        AddCase{"AlreadyListedSwitchedOffUnderAnotherName",
                "programs: - \"Bear\" /usr/libexec/xscreensaver/nagiroo --root --mode 2\n",
                ListChange::already_listed,
                "programs: - \"Bear\" /usr/libexec/xscreensaver/nagiroo --root --mode 2\n",
                {hack("/usr/libexec/xscreensaver/nagiroo --root --mode 2", "Bear", false)}},
        AddCase{"ALineWithoutAColon",
                "mode: one\nthis is no resource\n",
                ListChange::refused,
                "mode: one\nthis is no resource\n",
                {}},
        AddCase{"ANulByte",
                std::string("mode: one\n\0\n", 12),
                ListChange::refused,
                std::string("mode: one\n\0\n", 12),
                {}}),
    [](const auto& test) { return std::string(test.param.label); });

// The blank line counts too: the text without a colon is the third line of the file, though only
// the second with anything on it.
TEST(AddingNagiroo, SaysWhichLineItCannotParse) {
  const ListEdit edit = with_nagiroo_listed("mode: one\n\nno colon here\n");
  EXPECT_EQ(edit.change, ListChange::refused);
  EXPECT_NE(edit.problem.find("line 3"), std::string::npos) << edit.problem;
}

// Carries no expected list, unlike AddCase: the test works it out from `before`.
struct RemoveCase {
  const char* label;
  std::string before;
  ListChange change;
  std::string after;
};

class RemovingNagiroo : public ::testing::TestWithParam<RemoveCase> {};

// The table fixes the exact text; the parsed list is checked separately, against the old list with
// nagiroo's entries filtered out. This shows that the other entries keep their order, names and
// switches.
TEST_P(RemovingNagiroo, TakesOutEveryEntryThatRunsNagirooAndNothingElse) {
  const RemoveCase& c = GetParam();
  const ListEdit edit = without_nagiroo_listed(c.before);
  EXPECT_EQ(edit.change, c.change) << edit.problem;
  EXPECT_EQ(edit.text, c.after);
  // A refused text has no readable list, and a second removal would be refused rather than report
  // not_listed.
  if (c.change == ListChange::refused) return;
  std::vector<HackEntry> expected = hacks_in(c.before);
  // Matches on what the entry runs, not on its display name, so a path such as /usr/bin/nagiroo
  // and an entry that is switched off are dropped as well.
  std::erase_if(expected, runs_nagiroo);
  EXPECT_EQ(hacks_in(edit.text), expected);
  EXPECT_EQ(without_nagiroo_listed(edit.text).change, ListChange::not_listed);
}

// Removing an entry must also remove one separator, or an empty entry would stay. In the middle
// the entry goes with the separator after it. At the end the one before it goes, and the blanks
// that stood before that separator stay: "maze --root   " keeps its three spaces. The only entry
// takes the continuation with it and leaves a bare "programs:" line. A list that ran on into the
// end of the file still does so afterwards.
INSTANTIATE_TEST_SUITE_P(
    Files, RemovingNagiroo,
    ::testing::Values(
        RemoveCase{"InTheMiddle",
                   "programs:\\\n  maze --root\\n\\\n  \"Nagiroo\"  nagiroo --root\\n\\\n"
                   "  qix --root\nlock: False\n",
                   ListChange::removed,
                   "programs:\\\n  maze --root\\n\\\n  qix --root\nlock: False\n"},
        RemoveCase{
            "AtTheEnd",
            "programs:\\\n  maze --root   \\n\\\n  \"Nagiroo\"  nagiroo --root\n\nlock: False\n",
            ListChange::removed, "programs:\\\n  maze --root   \n\nlock: False\n"},
        RemoveCase{"TheOnlyEntry", "programs:\\\n  \"Nagiroo\"  nagiroo --root\n",
                   ListChange::removed, "programs:\n"},
        RemoveCase{"OnTheKeyLine", "programs: nagiroo --root\\nmaze --root\n", ListChange::removed,
                   "programs: maze --root\n"},
        RemoveCase{"SwitchedOnAndOff",
                   "programs:\\\n  - nagiroo --root --mode 1\\n\\\n  maze --root\\n\\\n"
                   "  /usr/bin/nagiroo --root\n",
                   ListChange::removed, "programs:\\\n  maze --root\n"},
        RemoveCase{"ContinuedIntoTheEndOfTheFile",
                   "programs: maze --root\\n\\\n  nagiroo --root\\n\\\n", ListChange::removed,
                   "programs: maze --root\\n\\\n"},
        RemoveCase{"NotListed", std::string(kWrittenByXScreenSaver), ListChange::not_listed,
                   std::string(kWrittenByXScreenSaver)},
        RemoveCase{"NoList", "mode: one\n", ListChange::not_listed, "mode: one\n"},
        RemoveCase{"ALineWithoutAColon", "programs: nagiroo --root\nno colon\n",
                   ListChange::refused, "programs: nagiroo --root\nno colon\n"}),
    [](const auto& test) { return std::string(test.param.label); });

// Adding and then taking out again gives back the very file, for every layout of a list.
TEST(NagirooEntry, AddedAndTakenOutAgainLeavesTheFileAsItWas) {
  for (const std::string& before :
       {std::string(kWrittenByXScreenSaver), std::string("programs: maze --root\nlock: False\n"),
        std::string("programs: \\\n  \"Qix\"  qix -root -count 5\t      \\\n\t\t  -size 100\n"),
        std::string("mode: one\nprograms: maze --root\\nqix --root")}) {
    const ListEdit added = with_nagiroo_listed(before);
    // ASSERT, because after a failed addition the removal below would only report a second,
    // misleading failure.
    ASSERT_EQ(added.change, ListChange::added) << before;
    const ListEdit removed = without_nagiroo_listed(added.text);
    ASSERT_EQ(removed.change, ListChange::removed) << added.text;
    // The one difference allowed is the final newline: the last text has none, adding supplies it,
    // and removing does not take it away again.
    EXPECT_EQ(removed.text, before.ends_with('\n') ? before : before + "\n");
  }
}

TEST(NagirooEntry, ReadsTheListAsXScreenSaverDoes) {
  // Covers continuation lines, the tabs and blanks around entries, the visual prefix and the dash
  // in one go.
  EXPECT_EQ(hacks_in(kWrittenByXScreenSaver), kWrittenHacks);
  // Escapes other than \n stand for themselves or a tab; a final -root reads as --root.
  EXPECT_EQ(hacks_in("programs: \"Named Hack\"  x\\t-y  -root\n"),
            (std::vector<HackEntry>{hack("x -y --root", "Named Hack")}));
  // Runs of blanks between words shrink to one, but the two spaces inside the quotes are part of
  // an argument and stay.
  EXPECT_EQ(hacks_in("programs: maze  --delay   5 'quoted  text'\n"),
            (std::vector<HackEntry>{hack("maze --delay 5 'quoted  text'")}));
}

// --- The file operations ---

class XScreenSaverFile : public ::testing::Test {
 public:
  // Each test gets a folder of its own, so the real ~/.xscreensaver is never touched: the
  // operations are given the path from file(). mkdtemp writes the final name into pattern.
  XScreenSaverFile() {
    std::string pattern = (fs::temp_directory_path() / "nagiroo-xss-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  // A test may end with the folder read-only, and nothing in it could be deleted then, so the
  // owner's rights are put back first. Errors go into ec, as a destructor must not throw.
  ~XScreenSaverFile() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  fs::path file() const { return dir_ / ".xscreensaver"; }
  // Replaces what the file held. Binary mode, like in read below, keeps every byte as the test
  // wrote it.
  void write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // Follows links, and gives an empty string for a file that cannot be opened.
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // lstat looks at the link itself rather than its target. Gives 0 when nothing is there.
  static ino_t inode(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
  }
  // Nothing but the files the test made: no temporary file left beside them.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      found.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified; sorting keeps the result the same from run to run.
    std::sort(found.begin(), found.end());
    return found;
  }

  // The members are public because the make and check functions of the case table are plain
  // lambdas that reach them through a reference to the fixture.
  fs::path dir_;
  // Set by the FileOperations test between making the file and changing it, for the check that
  // compares it.
  ino_t inode_before = 0;
};

struct FileCase {
  const char* label;
  std::function<void(XScreenSaverFile&)> make;  // builds the file (or not)
  bool add;                                     // add, else remove
  // 0 when the file was changed or needed no change, 1 when the operation gave up.
  int exit_code;
  // Only a fragment of the message, enough to tell which outcome was reported.
  const char* message_part;
  std::function<void(XScreenSaverFile&)> check;  // what must hold afterwards
};

// WithParamInterface instead of TestWithParam, since the fixture already derives from
// ::testing::Test and a second such base would be ambiguous.
class FileOperations : public XScreenSaverFile, public ::testing::WithParamInterface<FileCase> {};

// Runs one case in a fixed order: make the starting state, note the inode, do the operation,
// compare the report, then let the case check the disk. The search for leftovers comes last and
// applies to failed operations too.
TEST_P(FileOperations, ChangeTheFileOrLeaveItAsItWas) {
  const FileCase& c = GetParam();
  c.make(*this);
  inode_before = inode(file());
  const ListReport report = c.add ? add_nagiroo_to(file()) : remove_nagiroo_from(file());
  EXPECT_EQ(report.exit_code, c.exit_code) << report.message;
  EXPECT_NE(report.message.find(c.message_part), std::string::npos) << report.message;
  c.check(*this);
  for (const std::string& name : names()) {
    // The final dot matters: it catches temporary names built on the file's own, while
    // .xscreensaver itself and the .xscreensaver-other of the link loop do not match.
    EXPECT_EQ(name.find(".xscreensaver."), std::string::npos) << "left behind: " << name;
  }
}

// Starting text for two cases: adding must leave it alone, removing must leave only maze.
const std::string kListed = "programs:\\\n  maze --root\\n\\\n  \"Nagiroo\"  nagiroo --root\n";

// The cases fall into three groups. Ordinary files, absent or present, show that creating, adding
// and removing report different messages. Things that cannot be read or parsed must give exit code
// 1 and stay as they were. Symbolic links, common where people keep their dotfiles elsewhere, must
// be followed to the target and never be replaced by a plain file.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileOperations,
    ::testing::Values(
        FileCase{"MissingIsCreated", [](XScreenSaverFile&) {}, true, 0, "created",
                 [](XScreenSaverFile& f) {
                   // An absent file and an empty one end with the same text; only the message
                   // differs, "created" here and "added" for the empty file.
                   EXPECT_EQ(f.read(f.file()), "programs:\\\n  \"Nagiroo\"  nagiroo --root\n");
                   EXPECT_EQ(fs::status(f.file()).permissions() & fs::perms::all, fs::perms(0644));
                 }},
        FileCase{"MissingHasNothingToTakeOut", [](XScreenSaverFile&) {}, false, 0, "there is no",
                 [](XScreenSaverFile& f) { EXPECT_FALSE(fs::exists(f.file())); }},
        FileCase{"Empty", [](XScreenSaverFile& f) { f.write(f.file(), ""); }, true, 0, "added",
                 [](XScreenSaverFile& f) {
                   EXPECT_EQ(f.read(f.file()), "programs:\\\n  \"Nagiroo\"  nagiroo --root\n");
                 }},
        FileCase{"OtherEntriesAndItsPermissionsKept",
                 [](XScreenSaverFile& f) {
                   f.write(f.file(), std::string(kWrittenByXScreenSaver));
                   // Deliberately not the 0644 of a newly created file, so a rewrite that fell
                   // back to that mode would be noticed.
                   fs::permissions(f.file(), fs::perms(0600));
                 },
                 true, 0, "added",
                 [](XScreenSaverFile& f) {
                   // The expected text comes from the text edit itself, whose layout the
                   // AddingNagiroo table pins down. What counts here is that the file receives
                   // exactly that.
                   EXPECT_EQ(f.read(f.file()), with_nagiroo_listed(kWrittenByXScreenSaver).text);
                   EXPECT_EQ(fs::status(f.file()).permissions() & fs::perms::all, fs::perms(0600));
                 }},
        FileCase{"EntryAlreadyThereIsNotEvenRewritten",
                 [](XScreenSaverFile& f) { f.write(f.file(), kListed); }, true, 0,
                 "already lists Nagiroo",
                 [](XScreenSaverFile& f) {
                   EXPECT_EQ(f.read(f.file()), kListed);
                   // Equal text alone would not show whether the file was replaced by an identical
                   // one; a replacement would have a new inode.
                   EXPECT_EQ(f.inode(f.file()), f.inode_before);
                 }},
        FileCase{"EntryTakenOut", [](XScreenSaverFile& f) { f.write(f.file(), kListed); }, false, 0,
                 "took Nagiroo out",
                 [](XScreenSaverFile& f) {
                   EXPECT_EQ(f.read(f.file()), "programs:\\\n  maze --root\n");
                 }},
        FileCase{"ContinuationLines",
                 [](XScreenSaverFile& f) {
                   // One entry spread over two lines: its inner continuation must stay, and the
                   // separator goes after the second line only.
                   f.write(f.file(), "programs: \\\n  qix -root -count 5 \\\n   -size 100\n");
                 },
                 true, 0, "added",
                 [](XScreenSaverFile& f) {
                   EXPECT_EQ(f.read(f.file()),
                             "programs: \\\n  qix -root -count 5 \\\n   -size 100\\n\\\n"
                             "  \"Nagiroo\"  nagiroo --root\n");
                 }},
        FileCase{"UnparsableIsLeftUntouched",
                 [](XScreenSaverFile& f) { f.write(f.file(), "mode: one\nnot a resource\n"); },
                 true, 1, "line 2",
                 [](XScreenSaverFile& f) {
                   EXPECT_EQ(f.read(f.file()), "mode: one\nnot a resource\n");
                 }},
        FileCase{"ADirectoryIsUnreadable",
                 [](XScreenSaverFile& f) { fs::create_directory(f.file()); }, true, 1,
                 "it is a folder",
                 [](XScreenSaverFile& f) { EXPECT_TRUE(fs::is_directory(f.file())); }},
        FileCase{"ANamedPipeIsUnreadableAndDoesNotBlock",
                 [](XScreenSaverFile& f) { ASSERT_EQ(::mkfifo(f.file().c_str(), 0600), 0); }, true,
                 1, "cannot read", [](XScreenSaverFile& f) { EXPECT_TRUE(fs::is_fifo(f.file())); }},
        FileCase{"ALinkIsWrittenThroughAndStays",
                 [](XScreenSaverFile& f) {
                   fs::create_directory(f.dir_ / "dotfiles");
                   f.write(f.dir_ / "dotfiles" / "xscreensaver", "mode: one\n");
                   // A relative target is resolved from the folder that holds the link, so this
                   // points into dir_/dotfiles whatever the current directory is.
                   fs::create_symlink("dotfiles/xscreensaver", f.file());
                 },
                 true, 0, "added",
                 [](XScreenSaverFile& f) {
                   // Renaming a new file over the link itself would turn it into a regular file
                   // and cut it off from dotfiles.
                   EXPECT_TRUE(fs::is_symlink(f.file()));
                   EXPECT_EQ(f.read(f.dir_ / "dotfiles" / "xscreensaver"),
                             "mode: one\nprograms:\\\n  \"Nagiroo\"  nagiroo --root\n");
                   // The test body lists only the top folder, so leftovers beside the link's
                   // target have to be looked for here.
                   for (const auto& entry : fs::directory_iterator(f.dir_ / "dotfiles")) {
                     EXPECT_EQ(entry.path().filename(), "xscreensaver") << "left behind";
                   }
                 }},
        FileCase{"ALinkToAFileNotYetMadeMakesIt",
                 [](XScreenSaverFile& f) {
                   fs::create_directory(f.dir_ / "dotfiles");
                   // The folder exists but the file does not, so the link dangles until the
                   // operation makes its target.
                   fs::create_symlink("dotfiles/xscreensaver", f.file());
                 },
                 true, 0, "created",
                 [](XScreenSaverFile& f) {
                   EXPECT_TRUE(fs::is_symlink(f.file()));
                   EXPECT_EQ(f.read(f.dir_ / "dotfiles" / "xscreensaver"),
                             "programs:\\\n  \"Nagiroo\"  nagiroo --root\n");
                 }},
        FileCase{"ALinkIntoAMissingFolderIsRefused",
                 [](XScreenSaverFile& f) { fs::create_symlink("nowhere/xscreensaver", f.file()); },
                 true, 1, "cannot write",
                 [](XScreenSaverFile& f) {
                   // is_symlink does not follow the link, so it holds although the target does not
                   // exist.
                   EXPECT_TRUE(fs::is_symlink(f.file()));
                   // Only the file may be created through a link, not the folders on the way to
                   // it.
                   EXPECT_FALSE(fs::exists(f.dir_ / "nowhere"));
                 }},
        FileCase{"ALinkLoopIsRefused",
                 [](XScreenSaverFile& f) {
                   // The two links point at each other, so following either one never reaches a
                   // file.
                   fs::create_symlink(".xscreensaver-other", f.file());
                   fs::create_symlink(".xscreensaver", f.dir_ / ".xscreensaver-other");
                 },
                 true, 1, "cannot follow the link",
                 [](XScreenSaverFile& f) { EXPECT_TRUE(fs::is_symlink(f.file())); }}),
    [](const auto& test) { return std::string(test.param.label); });

TEST_F(XScreenSaverFile, AFileItCannotReadIsLeftUntouched) {
  // Permission bits do not stop root, so the failure this test needs could not be brought about.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  write(file(), "mode: one\n");
  fs::permissions(file(), fs::perms::none);
  const ListReport report = add_nagiroo_to(file());
  EXPECT_EQ(report.exit_code, 1) << report.message;
  // The rights are given back before the comparison, because the test has to read the file itself.
  fs::permissions(file(), fs::perms(0600));
  EXPECT_EQ(read(file()), "mode: one\n");
}

TEST_F(XScreenSaverFile, AFolderItCannotWriteInLeavesTheFileAsItWas) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes in every folder";
  write(file(), "mode: one\n");
  // 0500 lets the owner list and enter the folder but not create anything in it. The file's own
  // permissions are untouched, so the refusal comes from the folder alone.
  fs::permissions(dir_, fs::perms(0500));
  const ListReport report = add_nagiroo_to(file());
  fs::permissions(dir_, fs::perms(0700));
  EXPECT_EQ(report.exit_code, 1) << report.message;
  EXPECT_NE(report.message.find("cannot write"), std::string::npos) << report.message;
  EXPECT_EQ(read(file()), "mode: one\n");
}

TEST(XScreenSaverFileName, IsDotXScreenSaverInHome) {
  const char* old = std::getenv("HOME");
  // Copied at once, since the setenv calls below may invalidate the pointer from getenv.
  const std::string saved = old != nullptr ? old : "";
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(xscreensaver_file(), fs::path("/home/someone/.xscreensaver"));
  // A relative HOME would make the result depend on the current directory; no path is expected,
  // just as when HOME is not set.
  setenv("HOME", "relative", 1);
  EXPECT_EQ(xscreensaver_file(), std::nullopt);
  unsetenv("HOME");
  EXPECT_EQ(xscreensaver_file(), std::nullopt);
  // HOME belongs to the whole test process, so it is put back for later tests. If it was not set
  // at the start, the unsetenv above has already restored that.
  if (old != nullptr) setenv("HOME", saved.c_str(), 1);
}

}  // namespace
}  // namespace nagiroo::x11
