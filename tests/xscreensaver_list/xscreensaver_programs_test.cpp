// nagiroo's entry in the programs: list of ~/.xscreensaver: the text edits over a table of
// files as XScreenSaver writes them and people edit them, and the file operations over a
// table of files on disk.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/xscreensaver_list/xscreensaver_file_edit.h"
#include "platform/xscreensaver_list/xscreensaver_list_edit.h"
#include "platform/xscreensaver_list/xscreensaver_resource_reader.h"

namespace nagiroo::linux_entry {
namespace {

namespace fs = std::filesystem;

// What --add-to-xscreensaver writes, and what it wrote before it laid its entry out as
// XScreenSaver does.
const HackEntry kNagiroo{true, "", "", "nagiroo --root"};
// The edits know this named form as nagiroo's own too: adding leaves it as it stands or just
// switches it on, without rewriting it to the unnamed form, and removing takes it out.
const HackEntry kNamedNagiroo{true, "", "Nagiroo", "nagiroo --root"};
// Its line, as XScreenSaver's settings program writes the entry.
const std::string kLine = "\t\t\t\tnagiroo --root\t\t\t\t    \\n\\\n";
// A list that holds only it.
const std::string kOnlyIt = "programs:\t\t\t\t\t\t\t\t      \\\n" + kLine + "\n";

// The command comes first because most expectations need nothing else; the order here differs from
// that of HackEntry's members, so a bare brace list and a call to this take their strings in
// different places.
HackEntry hack(std::string command, std::string name = "", bool enabled = true,
               std::string visual = "") {
  // The braces fill HackEntry by position: enabled, visual, name, command. The three strings share
  // a type, so swapping two of them would still compile and quietly compare the wrong fields.
  return {enabled, std::move(visual), std::move(name), std::move(command)};
}

// Parses a whole file's text down to the entries of its list, so that a test can compare meaning
// apart from layout. A text that cannot be parsed fails the test and gives an empty list, and the
// caller goes on.
std::vector<HackEntry> hacks_in(std::string_view text) {
  std::string problem;
  const auto hacks = listed_hacks(text, &problem);
  // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function
  // returning a vector cannot do.
  EXPECT_TRUE(hacks.has_value()) << problem << "\n" << text;
  return hacks.value_or(std::vector<HackEntry>{});
}

// An older layout: the list starts on the line after the key, each entry but the last ends in
// \n and a continuation, and the last in neither.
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

// What the text above must parse to: the leading - turns into enabled = false, `GL:` into a visual
// without its colon, and the tabs and blanks around a command are gone.
const std::vector<HackEntry> kWrittenHacks{
    hack("maze --root"), hack("superquadrics --root", "", true, "GL"),
    hack("pyro --root", "", false), hack("attraction --root")};

// The file as XScreenSaver 6.06's settings program writes it: every entry ends in \n and a
// continuation, and an empty line ends the list.
constexpr std::string_view kWrittenByXScreenSaver6 =
    "# XScreenSaver Preferences File\n"
    "# Written by xscreensaver-settings 6.06 for someone on Sun Dec 20 18:15:41 2026.\n"
    "# https://www.jwz.org/xscreensaver/\n"
    "\n"
    "mode:\t\tone\n"
    "selected:\t2\n"
    "\n"
    "programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "\t\t \"My big bear\" \tmaze --root --grid-size 4\t\t    \\n\\\n"
    "\t\t\t\tattraction --root\t\t\t    \\n\\\n"
    "\n"
    "\n"
    "pointerHysteresis:  10\n";

// The second entry has both marks, `- GL:`, so it must come out switched off and with its visual;
// the third has a quoted name, whose quotes are not part of the name.
const std::vector<HackEntry> kWritten6Hacks{
    hack("maze --root"), hack("superquadrics --root", "", false, "GL"),
    hack("maze --root --grid-size 4", "My big bear"), hack("attraction --root")};

// The same with nagiroo's entry added, as XScreenSaver's settings program writes it too.
std::string written_by_xscreensaver6_with_nagiroo() {
  // A copy, since the constant is a view of a literal and cannot be edited.
  std::string text(kWrittenByXScreenSaver6);
  // The first of the three line ends closes the attraction line, so + 1 lands at the start of the
  // empty line that ends the list, and kLine goes right before it. The pattern must occur in the
  // text: find would otherwise give npos, and npos + 1 wraps to 0, which would put the line at the
  // top of the file.
  text.insert(text.find("\n\n\npointer") + 1, kLine);
  return text;
}

// One text and what adding must make of it. left_alone stands last with a default so that cases
// without such entries can leave it out.
struct AddCase {
  // Becomes the end of the test's name, so it must be unique in its table and hold only letters,
  // digits and underscores.
  const char* label;
  // In these literals `\\n` is a backslash and an n, which end an entry inside the value, while
  // `\\\n` is a backslash before a real line end, which carries the value on to the next line.
  std::string before;
  ListChange change;
  std::string after;  // the whole new text; for already_listed and refused, `before`
  // Not looked at for a refused text, whose cases give an empty list here.
  std::vector<HackEntry> hacks_after;
  std::size_t left_alone = 0;  // entries that run nagiroo and stay as they were
};

class AddingNagiroo : public ::testing::TestWithParam<AddCase> {};

// Checks the exact new text and also the entries parsed back from it, so a layout that looks right
// but reads as something else fails too. Then it runs the edit on its own result.
TEST_P(AddingNagiroo, AppendsTheEntryAndKeepsEveryOtherLine) {
  const AddCase& c = GetParam();
  // Works on text alone; the file operations further down put the same edit on disk.
  const ListEdit edit = with_nagiroo_listed(c.before);
  EXPECT_EQ(edit.change, c.change) << edit.problem;
  EXPECT_EQ(edit.text, c.after);
  EXPECT_EQ(edit.left_alone_count, c.left_alone);
  // A refused text comes back unchanged and still cannot be parsed, so hacks_in would report a
  // failure of its own.
  if (c.change != ListChange::refused) {
    EXPECT_EQ(hacks_in(edit.text), c.hacks_after);
  }
  // Adding twice changes nothing the second time.
  const ListEdit again = with_nagiroo_listed(edit.text);
  // After added, switched_on or already_listed the entry is there and on, so the second run must
  // say already_listed. A refused text is still the same text and is refused again.
  EXPECT_EQ(again.change,
            c.change == ListChange::refused ? ListChange::refused : ListChange::already_listed);
  EXPECT_EQ(again.text, edit.text);
}

// In ListOnTheKeyLine the last entry, `qix --root`, ends in a plain line end. It first gets `\n`
// and a continuation, then comes kLine, then an empty line. That empty line is needed: kLine ends
// in a continuation too, and without it `lock: False` would become part of the list. ANulByte
// gives its length, 12, because a std::string made from the bare literal would stop at the NUL:
// nine characters of `mode: one`, a line end, the NUL and another line end.
INSTANTIATE_TEST_SUITE_P(
    Files, AddingNagiroo,
    ::testing::Values(
        AddCase{"Empty", "", ListChange::added, kOnlyIt, {kNagiroo}},
        AddCase{"OtherResourcesOnly",
                "mode: one\ntimeout: 0:10:00\n",
                ListChange::added,
                "mode: one\ntimeout: 0:10:00\n" + kOnlyIt,
                {kNagiroo}},
        AddCase{"NoNewlineAtTheEnd",
                "mode: one",
                ListChange::added,
                "mode: one\n" + kOnlyIt,
                {kNagiroo}},
        // The last entry gets its \n; the empty line after the list goes on ending it.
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
                "\t\t\t\tattraction --root\\n\\\n" +
                    kLine +
                    "\n"
                    "pointerHysteresis: 10\n",
                {hack("maze --root"), hack("superquadrics --root", "", true, "GL"),
                 hack("pyro --root", "", false), hack("attraction --root"), kNagiroo}},
        // Its line goes before the empty line that ends the list: no empty entry, no stray
        // line, and the file is what XScreenSaver's settings program writes with it.
        AddCase{"WrittenByXScreenSaver6",
                std::string(kWrittenByXScreenSaver6),
                ListChange::added,
                written_by_xscreensaver6_with_nagiroo(),
                {hack("maze --root"), hack("superquadrics --root", "", false, "GL"),
                 hack("maze --root --grid-size 4", "My big bear"), hack("attraction --root"),
                 kNagiroo}},
        AddCase{"AnEntryContinuedOverTwoLines",
                "programs: \\\n"
                "  \"Qix (linear)\"  qix -root -count 5\t      \\\n"
                "\t\t  -linear -segments 250\t    \\n\\\n"
                "  maze -root\n",
                ListChange::added,
                "programs: \\\n"
                "  \"Qix (linear)\"  qix -root -count 5\t      \\\n"
                "\t\t  -linear -segments 250\t    \\n\\\n"
                "  maze -root\\n\\\n" +
                    kLine + "\n",
                {hack("qix -root -count 5 -linear -segments 250", "Qix (linear)"),
                 hack("maze --root"), kNagiroo}},
        AddCase{"ListOnTheKeyLine",
                "programs: maze --root\\nqix --root\nlock: False\n",
                ListChange::added,
                "programs: maze --root\\nqix --root\\n\\\n" + kLine + "\nlock: False\n",
                {hack("maze --root"), hack("qix --root"), kNagiroo}},
        AddCase{"EmptyList",
                "programs:\n",
                ListChange::added,
                "programs:\\\n" + kLine + "\n",
                {kNagiroo}},
        AddCase{"EmptyListAsXScreenSaverWritesIt",
                "programs:\t\t\t\t\t\t\t\t      \\\n\n",
                ListChange::added,
                kOnlyIt,
                {kNagiroo}},
        AddCase{"TheLastOfTwoListsCounts",
                "programs: maze --root\nPROGRAMS: qix --root\n",
                ListChange::added,
                "programs: maze --root\nPROGRAMS: qix --root\\n\\\n" + kLine + "\n",
                {hack("qix --root"), kNagiroo}},
        AddCase{"ABlankBeforeTheColonIsAnotherName",
                "programs : nagiroo --root\n",
                ListChange::added,
                "programs : nagiroo --root\n" + kOnlyIt,
                {kNagiroo}},
        AddCase{"ACommentIsNoEntry",
                "! programs: nagiroo --root\n# nagiroo\n",
                ListChange::added,
                "! programs: nagiroo --root\n# nagiroo\n" + kOnlyIt,
                {kNagiroo}},
        AddCase{"ListContinuedIntoTheEndOfTheFile",
                "programs: maze --root \\n\\\n",
                ListChange::added,
                "programs: maze --root \\n\\\n" + kLine + "\n",
                {hack("maze --root"), kNagiroo}},
        AddCase{"AlreadyListed",
                "programs:\\\n  maze --root\\n\\\n" + kLine + "\n",
                ListChange::already_listed,
                "programs:\\\n  maze --root\\n\\\n" + kLine + "\n",
                {hack("maze --root"), kNagiroo}},
        AddCase{"AlreadyListedAsItWasBefore",
                "programs:\\\n  maze --root\\n\\\n  \"Nagiroo\"  nagiroo --root\n",
                ListChange::already_listed,
                "programs:\\\n  maze --root\\n\\\n  \"Nagiroo\"  nagiroo --root\n",
                {hack("maze --root"), kNamedNagiroo}},
        AddCase{"AlreadyListedAfterAnEntryOfTheUsers",
                "programs:\\\n  \"My big bear\" nagiroo --root --scale 4\\n\\\n" + kLine + "\n",
                ListChange::already_listed,
                "programs:\\\n  \"My big bear\" nagiroo --root --scale 4\\n\\\n" + kLine + "\n",
                {hack("nagiroo --root --scale 4", "My big bear"), kNagiroo}},
        AddCase{"AlreadyRunInAnEntryOfTheUsers",
                "programs: \"My big bear\" nagiroo --root --scale 4 --mode 2\n",
                ListChange::already_listed,
                "programs: \"My big bear\" nagiroo --root --scale 4 --mode 2\n",
                {hack("nagiroo --root --scale 4 --mode 2", "My big bear")},
                1},
        // XScreenSaver runs no switched-off entry: its own is switched on, as the settings
        // program would, by taking away the -.
        AddCase{"SwitchedOff",
                "programs:\\\n  maze --root\\n\\\n-" + kLine + "\n",
                ListChange::switched_on,
                "programs:\\\n  maze --root\\n\\\n" + kLine + "\n",
                {hack("maze --root"), kNagiroo}},
        // As the last entry it also gets the \n it lacked.
        AddCase{
            "SwitchedOffAsItWasBefore",
            "programs:\\\n  maze --root\\n\\\n  - \"Nagiroo\"  nagiroo --root\nlock: False\n",
            ListChange::switched_on,
            "programs:\\\n  maze --root\\n\\\n   \"Nagiroo\"  nagiroo --root\\n\\\n\nlock: False\n",
            {hack("maze --root"), kNamedNagiroo}},
        // Someone else's switched-off entry stays so; nagiroo's own comes at the end.
        AddCase{
            "OnlyAnotherSwitchedOff",
            "programs: - \"Bear\" /usr/libexec/xscreensaver/nagiroo --root --mode 2\n",
            ListChange::added,
            "programs: - \"Bear\" /usr/libexec/xscreensaver/nagiroo --root --mode 2\\n\\\n" +
                kLine + "\n",
            {hack("/usr/libexec/xscreensaver/nagiroo --root --mode 2", "Bear", false), kNagiroo},
            1},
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

// A plain TEST may share the name: the parameterized tests run as Files/AddingNagiroo, which to
// gtest is another suite with its own fixture.
TEST(AddingNagiroo, SaysWhichLineItCannotParse) {
  const ListEdit edit = with_nagiroo_listed("mode: one\n\nno colon here\n");
  EXPECT_EQ(edit.change, ListChange::refused);
  EXPECT_NE(edit.problem.find("line 3"), std::string::npos) << edit.problem;
}

// Like AddCase, but without a list of expected entries: the test works that out from `before`.
struct RemoveCase {
  const char* label;
  std::string before;
  ListChange change;
  // The whole new text; the same as `before` when the change is not_listed or refused.
  std::string after;
  std::size_t left_alone = 0;  // entries that run nagiroo and stay as they were
};

class RemovingNagiroo : public ::testing::TestWithParam<RemoveCase> {};

// Works out the expected entries by parsing `before` and dropping the ones that removal must take.
// That leans on is_added_entry from the code under test, so the literal text in `after` is the
// independent check.
TEST_P(RemovingNagiroo, TakesOutOnlyTheEntryThatAddingWrites) {
  const RemoveCase& c = GetParam();
  const ListEdit edit = without_nagiroo_listed(c.before);
  EXPECT_EQ(edit.change, c.change) << edit.problem;
  EXPECT_EQ(edit.text, c.after);
  EXPECT_EQ(edit.left_alone_count, c.left_alone);
  // Neither `before` nor the result can be parsed in a refused case, so the comparisons below
  // would fail for that reason alone.
  if (c.change == ListChange::refused) return;
  std::vector<HackEntry> expected = hacks_in(c.before);
  // Drops each match, not just the first, as TwiceInARow needs. The enabled test keeps a
  // switched-off entry: in OthersThatRunNagirooStay the line with - stays, while the same line
  // without it goes.
  std::erase_if(expected, [](const HackEntry& h) { return is_added_entry(h) && h.enabled; });
  EXPECT_EQ(hacks_in(edit.text), expected);
  // One run takes out all the matching entries, so a second finds none, even where other entries
  // that run nagiroo are still in the list.
  EXPECT_EQ(without_nagiroo_listed(edit.text).change, ListChange::not_listed);
}

// How much goes depends on how the entry ends. With its own `\n` and continuation it is lifted out
// as a line, and its neighbours stay as they were. In AtTheEnd it has neither, so the `\n` and the
// backslash of the maze entry before it go too: maze is now last and its line must end the value.
// The 5 in OthersThatRunNagirooStay are the one with --scale, the switched-off one, the one with a
// path, the one named Bear and the one with a visual.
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
        RemoveCase{"TheOnlyEntryAsItIsWritten", kOnlyIt, ListChange::removed,
                   "programs:\t\t\t\t\t\t\t\t      \\\n\n"},
        RemoveCase{"WrittenByXScreenSaver6", written_by_xscreensaver6_with_nagiroo(),
                   ListChange::removed, std::string(kWrittenByXScreenSaver6)},
        RemoveCase{"OnTheKeyLine", "programs: nagiroo --root\\nmaze --root\n", ListChange::removed,
                   "programs: maze --root\n"},
        // The user's own entries that run nagiroo stay, and so does a switched-off one.
        RemoveCase{"OthersThatRunNagirooStay",
                   "programs:\\\n"
                   "  \"My big bear\" nagiroo --root --scale 4 --mode 2\\n\\\n"
                   "-" +
                       kLine + kLine +
                       "  /usr/bin/nagiroo --root\\n\\\n"
                       "  \"Bear\" nagiroo --root\\n\\\n"
                       "  GL: nagiroo --root\\n\\\n"
                       "\n",
                   ListChange::removed,
                   "programs:\\\n"
                   "  \"My big bear\" nagiroo --root --scale 4 --mode 2\\n\\\n"
                   "-" +
                       kLine +
                       "  /usr/bin/nagiroo --root\\n\\\n"
                       "  \"Bear\" nagiroo --root\\n\\\n"
                       "  GL: nagiroo --root\\n\\\n"
                       "\n",
                   5},
        RemoveCase{"OnlyOthersThatRunNagiroo",
                   "programs:\\\n  - nagiroo --root --mode 1\\n\\\n  maze --root\\n\\\n"
                   "  /usr/bin/nagiroo --root\n",
                   ListChange::not_listed,
                   "programs:\\\n  - nagiroo --root --mode 1\\n\\\n  maze --root\\n\\\n"
                   "  /usr/bin/nagiroo --root\n",
                   2},
        RemoveCase{"TwiceInARow", "programs:\\\n  maze --root\\n\\\n" + kLine + kLine + "\n",
                   ListChange::removed, "programs:\\\n  maze --root\\n\\\n\n"},
        RemoveCase{"ContinuedIntoTheEndOfTheFile",
                   "programs: maze --root\\n\\\n  nagiroo --root\\n\\\n", ListChange::removed,
                   "programs: maze --root\\n\\\n"},
        // Empty lines that take back the backslashes of the line before them: refused (this
        // used to read past the end of a line).
        RemoveCase{"BackslashesGivenUpToEmptyLines",
                   "programs: nagiroo --root\\n maze --root\\\\\\\n\n\n", ListChange::refused,
                   "programs: nagiroo --root\\n maze --root\\\\\\\n\n\n"},
        RemoveCase{"NotListed", std::string(kWrittenByXScreenSaver), ListChange::not_listed,
                   std::string(kWrittenByXScreenSaver)},
        RemoveCase{"NoList", "mode: one\n", ListChange::not_listed, "mode: one\n"},
        RemoveCase{"ALineWithoutAColon", "programs: nagiroo --root\nno colon\n",
                   ListChange::refused, "programs: nagiroo --root\nno colon\n"}),
    [](const auto& test) { return std::string(test.param.label); });

// Adding and then taking out again gives back the very file when its entries end as
// XScreenSaver 6 ends them; in an older layout the entry that was last keeps the \n it was
// given, as XScreenSaver 6 would write it.
TEST(NagirooEntry, AddedAndTakenOutAgainLeavesTheFileAsItWas) {
  // Each text goes through an add and a remove. For `programs: maze --root` followed by `lock:
  // False`, adding gives maze `\n` and a continuation and puts an empty line after the list.
  // Removing takes out just nagiroo's line, so the empty line must stay: it is what keeps maze's
  // continuation from drawing `lock: False` into the list.
  const struct {
    std::string before;
    // In the third case + 17 steps over the 17 characters of `attraction --root` to its line end.
    // That one character is replaced by `\n`, a backslash and a line end, and the empty line that
    // follows was there before.
    std::string after;
  } cases[] = {
      {std::string(kWrittenByXScreenSaver6), std::string(kWrittenByXScreenSaver6)},
      {"programs:\\\n  maze --root\\n\\\n\nlock: False\n",
       "programs:\\\n  maze --root\\n\\\n\nlock: False\n"},
      {std::string(kWrittenByXScreenSaver),
       std::string(kWrittenByXScreenSaver)
           .replace(std::string(kWrittenByXScreenSaver).find("attraction --root\n") + 17, 1,
                    "\\n\\\n")},
      {"programs: maze --root\nlock: False\n", "programs: maze --root\\n\\\n\nlock: False\n"},
      {"programs: \\\n  \"Qix\"  qix -root -count 5\t      \\\n\t\t  -size 100\n",
       "programs: \\\n  \"Qix\"  qix -root -count 5\t      \\\n\t\t  -size 100\\n\\\n\n"},
      {"mode: one\nprograms: maze --root\\nqix --root",
       "mode: one\nprograms: maze --root\\nqix --root\\n\\\n\n"},
  };
  for (const auto& c : cases) {
    const ListEdit added = with_nagiroo_listed(c.before);
    // ASSERT, because the removal below works on this result; a failure ends the whole test and
    // the cases after it do not run.
    ASSERT_EQ(added.change, ListChange::added) << c.before;
    const ListEdit removed = without_nagiroo_listed(added.text);
    ASSERT_EQ(removed.change, ListChange::removed) << added.text;
    EXPECT_EQ(removed.text, c.after);
    // The text may have changed, but not the list it stands for: a `\n` after the last entry adds
    // no entry.
    EXPECT_EQ(hacks_in(removed.text), hacks_in(c.before));
  }
}

// An entry too long to be nagiroo's (a list of a million characters in one entry) is compared
// whole, not kept: the edits around it work as around any other.
TEST(NagirooEntry, AnEntryOfAMillionCharactersIsEditedAround) {
  // 1 << 20 is 1,048,576 characters in a single argument. The entry already ends in `\n` and a
  // continuation, so adding has nothing to complete on it.
  const std::string long_one = "  maze --root " + std::string(1 << 20, 'x') + "\\n\\\n";
  const std::string before = "programs:\\\n" + long_one + "\n";
  const ListEdit added = with_nagiroo_listed(before);
  ASSERT_EQ(added.change, ListChange::added) << added.problem;
  // nagiroo's line lands between the long entry and the empty line that ends the list; the long
  // entry must come through character for character.
  EXPECT_EQ(added.text, "programs:\\\n" + long_one + kLine + "\n");
  const ListEdit removed = without_nagiroo_listed(added.text);
  ASSERT_EQ(removed.change, ListChange::removed) << removed.problem;
  // The very same text, because the entry before nagiroo's was already closed and adding did not
  // touch it.
  EXPECT_EQ(removed.text, before);
}

// Runs the reader by itself, without an edit. In the last case the second entry is a name without
// a closing quote, so it is expected as a name with an empty command, and the blank stretch
// between the last two `\n` makes no third entry.
TEST(NagirooEntry, ReadsTheListAsXScreenSaverDoes) {
  EXPECT_EQ(hacks_in(kWrittenByXScreenSaver), kWrittenHacks);
  EXPECT_EQ(hacks_in(kWrittenByXScreenSaver6), kWritten6Hacks);
  // Escapes other than \n stand for themselves or a tab; a final -root reads as --root.
  EXPECT_EQ(hacks_in("programs: \"Named Hack\"  x\\t-y  -root\n"),
            (std::vector<HackEntry>{hack("x -y --root", "Named Hack")}));
  // Runs of blanks between arguments shrink to one, while the two blanks inside the quotes stay,
  // since there they belong to the argument.
  EXPECT_EQ(hacks_in("programs: maze  --delay   5 'quoted  text'\n"),
            (std::vector<HackEntry>{hack("maze --delay 5 'quoted  text'")}));
  // A name left open takes the rest of the entry, but not the blanks at the end of the list.
  EXPECT_EQ(hacks_in("programs: maze --root\\n\"Open  \\n  \\n\n"),
            (std::vector<HackEntry>{hack("maze --root"), hack("", "Open")}));
}

// --- The file operations ---

class XScreenSaverFile : public ::testing::Test {
 public:
  // gtest builds a new fixture for each test, so each one gets a folder of its own and they cannot
  // meet in one file or touch the real home folder.
  XScreenSaverFile() {
    std::string pattern = (fs::temp_directory_path() / "nagiroo-xss-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's in the buffer it is given, which is why
    // pattern is a changeable string and passed through data(). dir_ keeps its own copy of the
    // path, as pattern ends with the constructor.
    dir_ = mkdtemp(pattern.data());
  }
  ~XScreenSaverFile() override {
    // The overloads that take an error code do not throw. An exception leaving a destructor would
    // end the whole test program.
    std::error_code ec;
    // Must come before remove_all: a test may have taken away the right to write in the folder,
    // and without it the files inside cannot be deleted. `add` leaves the other permission bits
    // alone.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  // The path the operations are given; whether anything is there, and of what kind, is up to the
  // test. The helpers are public because the functions in FileCase call them from outside the
  // class.
  fs::path file() const { return dir_ / ".xscreensaver"; }
  // Replaces what the file held. Opened in binary so that the bytes on disk are the ones in the
  // literal.
  void write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // A missing or unreadable file gives the same empty text as an empty one, so a test for which
  // that matters has to check existence separately.
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Tells whether the file is still the same one. An equal text cannot show that, since a file
  // replaced by a new one with the same content reads alike but has another inode.
  static ino_t inode(const fs::path& path) {
    struct stat info {};
    // lstat looks at a link itself and not at its target. 0 stands for nothing there, as in the
    // cases that start without a file.
    return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
  }
  // Nothing but the files the test made: no temporary file left beside them.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    // Looks at the top folder only, not into folders below it; a case that writes elsewhere has to
    // look there itself.
    for (const auto& entry : fs::directory_iterator(dir_)) {
      found.push_back(entry.path().filename().string());
    }
    // The order of a directory listing is unspecified; sorting makes the result the same from run
    // to run.
    std::sort(found.begin(), found.end());
    return found;
  }

  // Absolute or relative as the system's temporary folder is; it is deleted with its contents when
  // the test ends.
  fs::path dir_;
  // Set by the test body after `make` and before the operation, for the checks that compare it
  // with the inode afterwards.
  ino_t inode_before = 0;
};

// One state on disk, one operation on it, and what must be reported and found afterwards. The two
// functions get the fixture as an argument, since the table is built apart from any test object.
struct FileCase {
  const char* label;
  // A failed ASSERT in here leaves just this function; the test body still goes on to the
  // operation.
  std::function<void(XScreenSaverFile&)> make;  // builds the file (or not)
  bool add;                                     // add, else remove
  int exit_code;
  // Looked for anywhere in the message, so the case fixes the part that matters and not the path
  // of the temporary folder.
  const char* message_part;
  std::function<void(XScreenSaverFile&)> check;  // what must hold afterwards
  const char* message_end = "";                  // how the message ends, when it matters
};

// WithParamInterface and not TestWithParam: XScreenSaverFile already derives from gtest's Test,
// and TestWithParam would bring in that base a second time.
class FileOperations : public XScreenSaverFile, public ::testing::WithParamInterface<FileCase> {};

// The order matters: build the file, note its inode, run the operation, then check. The search for
// leftovers runs in each case, those that fail with exit code 1 included.
TEST_P(FileOperations, ChangeTheFileOrLeaveItAsItWas) {
  const FileCase& c = GetParam();
  c.make(*this);
  // After `make`, so that it is the inode of the file the operation finds.
  inode_before = inode(file());
  const ListReport report = c.add ? add_nagiroo_to(file()) : remove_nagiroo_from(file());
  EXPECT_EQ(report.exit_code, c.exit_code) << report.message;
  EXPECT_NE(report.message.find(c.message_part), std::string::npos) << report.message;
  EXPECT_TRUE(report.message.ends_with(c.message_end)) << report.message;
  c.check(*this);
  for (const std::string& name : names()) {
    // The dot at the end of the pattern matters: `.xscreensaver` itself and the
    // `.xscreensaver-other` of the link loop do not contain it, but a temporary name such as
    // `.xscreensaver.nagiroo-tmp-Zq81xK` does.
    EXPECT_EQ(name.find(".xscreensaver."), std::string::npos) << "left behind: " << name;
  }
}

// Serves both directions: adding finds its entry and has nothing to do, removing has one line to
// take out.
const std::string kListed = "programs:\\\n  maze --root\\n\\\n" + kLine + "\n";

// After the label come `make`, whether to add, the exit code, a part of the message and the check.
// In these cases 0 also covers a run with nothing to change; 1 means the file could not be read,
// parsed or written, and it must then be as it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileOperations,
    ::testing::Values(
        FileCase{"MissingIsCreated", [](XScreenSaverFile&) {}, true, 0, "created",
                 [](XScreenSaverFile& f) {
                   EXPECT_EQ(f.read(f.file()), kOnlyIt);
                   // The mask leaves the nine read, write and execute bits, so special bits do not
                   // enter the comparison.
                   EXPECT_EQ(fs::status(f.file()).permissions() & fs::perms::all, fs::perms(0644));
                 }},
        FileCase{"MissingHasNothingToTakeOut", [](XScreenSaverFile&) {}, false, 0, "there is no",
                 [](XScreenSaverFile& f) { EXPECT_FALSE(fs::exists(f.file())); }},
        FileCase{"Empty", [](XScreenSaverFile& f) { f.write(f.file(), ""); }, true, 0, "added",
                 [](XScreenSaverFile& f) { EXPECT_EQ(f.read(f.file()), kOnlyIt); }},
        FileCase{"OtherEntriesAndItsPermissionsKept",
                 [](XScreenSaverFile& f) {
                   f.write(f.file(), std::string(kWrittenByXScreenSaver));
                   // Different on purpose from the 0644 that a newly created file gets, so that an
                   // edit that lost the old permissions would show.
                   fs::permissions(f.file(), fs::perms(0600));
                 },
                 true, 0, "added",
                 [](XScreenSaverFile& f) {
                   // Takes the expected text from the text edit, which AddingNagiroo checks
                   // against literals; what is tested here is that exactly this text reaches the
                   // disk.
                   EXPECT_EQ(f.read(f.file()), with_nagiroo_listed(kWrittenByXScreenSaver).text);
                   EXPECT_EQ(fs::status(f.file()).permissions() & fs::perms::all, fs::perms(0600));
                 }},
        FileCase{"EntryAlreadyThereIsNotEvenRewritten",
                 [](XScreenSaverFile& f) { f.write(f.file(), kListed); }, true, 0,
                 "already lists Nagiroo",
                 [](XScreenSaverFile& f) {
                   EXPECT_EQ(f.read(f.file()), kListed);
                   // The text alone would also match after a rewrite with the same content; the
                   // same inode shows that the file was not replaced.
                   EXPECT_EQ(f.inode(f.file()), f.inode_before);
                 }},
        FileCase{"EntryTakenOut", [](XScreenSaverFile& f) { f.write(f.file(), kListed); }, false, 0,
                 "took Nagiroo out",
                 [](XScreenSaverFile& f) {
                   EXPECT_EQ(f.read(f.file()), "programs:\\\n  maze --root\\n\\\n\n");
                 }},
        FileCase{"ASwitchedOffEntryIsSwitchedOn",
                 [](XScreenSaverFile& f) { f.write(f.file(), "programs:\\\n-" + kLine + "\n"); },
                 true, 0, "switched on Nagiroo",
                 [](XScreenSaverFile& f) {
                   EXPECT_EQ(f.read(f.file()), "programs:\\\n" + kLine + "\n");
                 }},
        FileCase{"TheOtherEntriesThatRunNagirooAreNamed",
                 [](XScreenSaverFile& f) {
                   // Three entries run nagiroo, and just the last, switched on and without options
                   // of its own, is taken out. The message must name the other two in the order of
                   // the file, with the tabs of kLine reduced to single blanks: `- nagiroo
                   // --root`.
                   f.write(f.file(),
                           "programs:\\\n  \"My big bear\" nagiroo --root --scale 4\\n\\\n-" +
                               kLine + kLine + "\n");
                 },
                 false, 0, "took Nagiroo out of the programs: list of ",
                 [](XScreenSaverFile& f) {
                   EXPECT_EQ(f.read(f.file()),
                             "programs:\\\n  \"My big bear\" nagiroo --root --scale 4\\n\\\n-" +
                                 kLine + "\n");
                 },
                 "; left the other entries that run nagiroo as they were: "
                 "`\"My big bear\" nagiroo --root --scale 4`, `- nagiroo --root`"},
        FileCase{"OnlyOtherEntriesThatRunNagirooAreNamedAndStay",
                 [](XScreenSaverFile& f) {
                   // Adding would know this entry as its own and switch it on, but removing takes
                   // only switched-on entries, so nothing is changed and the report says why.
                   f.write(f.file(), "programs: - \"Nagiroo\" nagiroo --root\n");
                 },
                 false, 0, "has no switched-on entry \"nagiroo --root\"",
                 [](XScreenSaverFile& f) {
                   EXPECT_EQ(f.read(f.file()), "programs: - \"Nagiroo\" nagiroo --root\n");
                   EXPECT_EQ(f.inode(f.file()), f.inode_before);
                 },
                 "left the entries that run nagiroo as they were: `- \"Nagiroo\" nagiroo --root`; "
                 "nothing changed"},
        FileCase{"ContinuationLines",
                 [](XScreenSaverFile& f) {
                   f.write(f.file(), "programs: \\\n  qix -root -count 5 \\\n   -size 100\n");
                 },
                 true, 0, "added",
                 [](XScreenSaverFile& f) {
                   // The entry runs over two lines, so the `\n` goes after `-size 100`, where the
                   // entry ends, and not after its first line.
                   EXPECT_EQ(
                       f.read(f.file()),
                       "programs: \\\n  qix -root -count 5 \\\n   -size 100\\n\\\n" + kLine + "\n");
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
                   // A relative target counts from the folder the link is in, so this leads to
                   // dir_/dotfiles whatever the working directory is.
                   fs::create_symlink("dotfiles/xscreensaver", f.file());
                 },
                 true, 0, "added",
                 [](XScreenSaverFile& f) {
                   // Putting a new file in place under the link's own path would replace the link
                   // with a plain file and leave the target without the change.
                   EXPECT_TRUE(fs::is_symlink(f.file()));
                   EXPECT_EQ(f.read(f.dir_ / "dotfiles" / "xscreensaver"), "mode: one\n" + kOnlyIt);
                   // names() does not look into this folder, so a temporary file left beside the
                   // link's target has to be looked for here.
                   for (const auto& entry : fs::directory_iterator(f.dir_ / "dotfiles")) {
                     EXPECT_EQ(entry.path().filename(), "xscreensaver") << "left behind";
                   }
                 }},
        FileCase{"ALinkToAFileNotYetMadeMakesIt",
                 [](XScreenSaverFile& f) {
                   fs::create_directory(f.dir_ / "dotfiles");
                   // The target's folder exists but the target does not, so the link leads nowhere
                   // yet. The operation must create the target, not a file in the link's place.
                   fs::create_symlink("dotfiles/xscreensaver", f.file());
                 },
                 true, 0, "created",
                 [](XScreenSaverFile& f) {
                   EXPECT_TRUE(fs::is_symlink(f.file()));
                   EXPECT_EQ(f.read(f.dir_ / "dotfiles" / "xscreensaver"), kOnlyIt);
                 }},
        FileCase{"ALinkIntoAMissingFolderIsRefused",
                 [](XScreenSaverFile& f) { fs::create_symlink("nowhere/xscreensaver", f.file()); },
                 true, 1, "cannot write",
                 [](XScreenSaverFile& f) {
                   // is_symlink looks at the link itself, so it holds although the target is
                   // missing.
                   EXPECT_TRUE(fs::is_symlink(f.file()));
                   // A missing file may be created, a missing folder not: the write fails and
                   // leaves no folder behind.
                   EXPECT_FALSE(fs::exists(f.dir_ / "nowhere"));
                 }},
        FileCase{"ALinkLoopIsRefused",
                 [](XScreenSaverFile& f) {
                   fs::create_symlink(".xscreensaver-other", f.file());
                   // Closes the circle: each of the two links points to the other, so following
                   // them never reaches a file.
                   fs::create_symlink(".xscreensaver", f.dir_ / ".xscreensaver-other");
                 },
                 true, 1, "cannot follow the link",
                 [](XScreenSaverFile& f) { EXPECT_TRUE(fs::is_symlink(f.file())); }}),
    [](const auto& test) { return std::string(test.param.label); });

// Whatever runs, and whether or not it changes the file, it removes only the temporary file a
// killed run of its own left; the files a user keeps beside ~/.xscreensaver stay.
TEST_F(XScreenSaverFile, OnlyItsOwnLeftoversAreTidiedAway) {
  // Two of the four operations change the file and two find nothing to do; tidying must happen in
  // both kinds.
  const struct {
    const char* label;
    std::string text;
    bool add;
  } operations[] = {{"add", "mode: one\n", true},
                    {"add, already listed", kListed, true},
                    {"remove", kListed, false},
                    {"remove, not listed", "mode: one\n", false}};
  // Names that come close to a temporary one, which is `.xscreensaver.nagiroo-tmp-` and six
  // characters. The last two have five and seven, the one before them has a dot too many in front,
  // and `.xscreensaver.a1B2c3` has six characters but lacks the middle part.
  const std::vector<std::string> users{".xscreensaver.backup",
                                       ".xscreensaver.240131",
                                       ".xscreensaver.a1B2c3",
                                       ".xscreensaver.tmp",
                                       "..xscreensaver.nagiroo-tmp-a1B2c3",
                                       ".xscreensaver.nagiroo-tmp-a1B2c",
                                       ".xscreensaver.nagiroo-tmp-a1B2c3d"};
  const std::string own = ".xscreensaver.nagiroo-tmp-Zq81xK";
  for (const auto& operation : operations) {
    // The four operations share one fixture, so the folder is emptied first; what one run left
    // would otherwise count for the next.
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    write(file(), operation.text);
    // The content is read back afterwards, so both a deleted and an overwritten file show up.
    for (const std::string& name : users) write(dir_ / name, "the user's");
    write(dir_ / own, "left by a killed run");
    const ListReport report = operation.add ? add_nagiroo_to(file()) : remove_nagiroo_from(file());
    EXPECT_EQ(report.exit_code, 0) << operation.label << ": " << report.message;
    for (const std::string& name : users) {
      EXPECT_EQ(read(dir_ / name), "the user's") << operation.label << ": " << name;
    }
    EXPECT_FALSE(fs::exists(dir_ / own)) << operation.label;
  }
}

TEST_F(XScreenSaverFile, AFileItCannotReadIsLeftUntouched) {
  // Permission bits do not stop root, so the read would succeed and the expected failure would not
  // come.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  write(file(), "mode: one\n");
  fs::permissions(file(), fs::perms::none);
  const ListReport report = add_nagiroo_to(file());
  EXPECT_EQ(report.exit_code, 1) << report.message;
  // Has to come before the read below: without the permission the test's own read would give an
  // empty text and look like a lost file.
  fs::permissions(file(), fs::perms(0600));
  EXPECT_EQ(read(file()), "mode: one\n");
}

TEST_F(XScreenSaverFile, AFolderItCannotWriteInLeavesTheFileAsItWas) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes in every folder";
  write(file(), "mode: one\n");
  // 0500 allows listing and entering the folder but not creating a file in it. The file itself
  // stays writable, so the refusal comes from the folder, where the new file would have to be
  // made.
  fs::permissions(dir_, fs::perms(0500));
  const ListReport report = add_nagiroo_to(file());
  // Restored before the expectations, so that the folder is back to normal whatever they find.
  fs::permissions(dir_, fs::perms(0700));
  EXPECT_EQ(report.exit_code, 1) << report.message;
  EXPECT_NE(report.message.find("cannot write"), std::string::npos) << report.message;
  EXPECT_EQ(read(file()), "mode: one\n");
}

TEST(XScreenSaverFileName, IsDotXScreenSaverInHome) {
  const char* old = std::getenv("HOME");
  // A copy, because setenv may change or free the storage that getenv's pointer leads to. After
  // this, `old` is only compared with null.
  const std::string saved = old != nullptr ? old : "";
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(xscreensaver_file(), fs::path("/home/someone/.xscreensaver"));
  // A relative HOME would make the path depend on the working directory, so no path is expected,
  // the same as with HOME unset.
  setenv("HOME", "relative", 1);
  EXPECT_EQ(xscreensaver_file(), std::nullopt);
  unsetenv("HOME");
  EXPECT_EQ(xscreensaver_file(), std::nullopt);
  // The environment belongs to the whole process, so later tests would see the change. If HOME was
  // not set at the start, the unsetenv above has already restored that.
  if (old != nullptr) setenv("HOME", saved.c_str(), 1);
}

}  // namespace
}  // namespace nagiroo::linux_entry
