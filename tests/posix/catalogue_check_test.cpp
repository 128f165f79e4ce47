// The checks before glibc's gettext reads a catalogue: the bytes of a compiled catalogue (the
// German one as built, spoilt one way at a time), the folder names glibc tries for a language
// (compared with what glibc itself opens, traced with strace), whether a path can be changed by
// someone other than root and the user, and which catalogue folder a program takes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "catalogues/compiled_catalogue.h"
#include "platform/posix/catalogue_check.h"
#include "platform/posix/user_language.h"
#include "reliability/child_process.h"

namespace nagiroo::posix {
namespace {

namespace fs = std::filesystem;
using catalogues::set_word;
using catalogues::word_at;
using reliability::Scratch;

// The ownership cases hand paths to this user, which only root can do.
constexpr uid_t kNobody = 65534;

std::vector<unsigned char> german_catalogue() {
  // A file that cannot be opened yields no bytes. The size check in the test that uses them
  // catches that before any word is read.
  std::ifstream in(fs::path(NAGIROO_LOCALE_DIR) / "de" / "LC_MESSAGES" / "nagiroo.mo",
                   std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Offsets of the header's words.
constexpr std::size_t kRevision = 4, kCount = 8, kOriginals = 12, kTranslations = 16,
                      kHashSize = 20, kHashTable = 24;

struct SpoiltCatalogue {
  std::string name;
  // Changes the bytes in place. Each case gets a freshly read catalogue, so the faults do not add
  // up.
  std::function<void(std::vector<unsigned char>&)> spoil;
  std::string fault;  // what catalogue_fault says; empty when the catalogue is sound
};

// GoogleTest finds this by its name and prints the case's name in place of the raw bytes of the
// struct.
void PrintTo(const SpoiltCatalogue& spoilt, std::ostream* out) {
  *out << spoilt.name;
}

std::vector<SpoiltCatalogue> spoilt_catalogues() {
  // Gives the offset of entry i, not its value. Entries are four bytes wide, so entry 3 lies 12
  // bytes into the table.
  const auto hash_entry = [](std::vector<unsigned char>& bytes, std::uint32_t i) {
    return word_at(bytes, kHashTable) + 4 * i;
  };
  // Several numbers sit right at a limit. The header's seven words take 28 bytes, so 27 is one too
  // few. A table has eight bytes per string, so 2 to the 29 strings need 2 to the 32 bytes, which
  // is 0 in 32 bits. An offset of 0xfffffff8 wraps to 0 after one entry. A hash size that is an
  // odd prime becomes even when one is taken off.
  return {
      {"AsBuilt", [](auto&) {}, ""},
      {"Empty", [](auto& bytes) { bytes.clear(); }, "it is shorter than a catalogue's header"},
      {"CutInTheHeader", [](auto& bytes) { bytes.resize(27); },
       "it is shorter than a catalogue's header"},
      {"CutInHalf", [](auto& bytes) { bytes.resize(bytes.size() / 2); },
       "a string lies outside it or lacks its closing NUL"},
      {"CutBeforeTheLastNul", [](auto& bytes) { bytes.pop_back(); },
       "a string lies outside it or lacks its closing NUL"},
      {"LargerThan16MiB", [](auto& bytes) { bytes.resize(16 * 1024 * 1024 + 1); },
       "it is larger than 16 MiB"},
      {"NoMagic", [](auto& bytes) { bytes[0] ^= 1; }, "it has no catalogue's magic"},
      // Every word then reads byte-swapped.
      {"MagicByteSwapped",
       [](auto& bytes) {
         // Only the magic is turned round, while the other words keep their order. An offset of 28
         // would then be read as 0x1c000000, far past the end.
         std::swap(bytes[0], bytes[3]);
         std::swap(bytes[1], bytes[2]);
       },
       "a string table lies outside it"},
      {"MajorRevision2", [](auto& bytes) { set_word(bytes, kRevision, 2U << 16); },
       "its revision is one glibc does not read"},
      // The header of minor revision 1 reaches into our string table, so its count of
      // system-dependent strings is not 0.
      {"MinorRevision1", [](auto& bytes) { set_word(bytes, kRevision, 1); },
       "it holds system-dependent strings"},
      {"MinorRevision1CutInItsHeader",
       [](auto& bytes) {
         set_word(bytes, kRevision, 1);
         // Forty bytes hold the seven-word header but not the longer one that minor revision 1
         // asks for, so the length must be checked again once the revision is known.
         bytes.resize(40);
       },
       "it is shorter than its revision's header"},
      {"TwoToThe29Messages", [](auto& bytes) { set_word(bytes, kCount, 1U << 29); },
       "a string table lies outside it"},
      {"OriginalsPastTheEnd", [](auto& bytes) { set_word(bytes, kOriginals, 0x40000000); },
       "a string table lies outside it"},
      {"OriginalsWrappingAround", [](auto& bytes) { set_word(bytes, kOriginals, 0xfffffff8); },
       "a string table lies outside it"},
      {"TranslationsMisaligned",
       [](auto& bytes) { set_word(bytes, kTranslations, word_at(bytes, kTranslations) + 2); },
       "a string table lies outside it"},
      {"AnOriginalPastTheEnd",
       [](auto& bytes) { set_word(bytes, word_at(bytes, kOriginals) + 4, 0x40000000); },
       "a string lies outside it or lacks its closing NUL"},
      {"ATranslationTooLong",
       [](auto& bytes) { set_word(bytes, word_at(bytes, kTranslations) + 8, 0xffffffff); },
       "a string lies outside it or lacks its closing NUL"},
      {"AStringWithoutItsNul",
       [](auto& bytes) {
         // Each table entry is a length and then an offset, eight bytes together, so adding 8
         // reaches the second string's length. The length leaves out the closing NUL. One less
         // makes the check look for the NUL at the string's last character.
         const std::uint32_t length = word_at(bytes, word_at(bytes, kTranslations) + 8);
         set_word(bytes, word_at(bytes, kTranslations) + 8, length - 1);
       },
       "a string lies outside it or lacks its closing NUL"},
      {"HashTablePastTheEnd", [](auto& bytes) { set_word(bytes, kHashTable, 0x40000000); },
       "its hash table lies outside it"},
      {"HashTableNotPrime",
       [](auto& bytes) { set_word(bytes, kHashSize, word_at(bytes, kHashSize) - 1); },
       "its hash table's size is not a prime"},
      {"HashEntryBeyondTheStrings",
       [hash_entry](auto& bytes) {
         // Entries count strings from 1, as 0 marks an empty one. With 50 strings, 50 is the last
         // valid entry and 51 the first that is not.
         set_word(bytes, hash_entry(bytes, 0), word_at(bytes, kCount) + 1);
       },
       "its hash table names a string it does not have"},
      {"HashTableFull",
       [hash_entry](auto& bytes) {
         // Each entry names an existing string, so none is wrong by itself. But a search for a
         // missing string ends only at an empty entry, and here it would never end.
         for (std::uint32_t i = 0; i < word_at(bytes, kHashSize); ++i) {
           set_word(bytes, hash_entry(bytes, i), 1);
         }
       },
       "its hash table has no empty entry"},
      // Two entries or fewer: glibc searches the sorted table instead, and never reads it.
      {"NoHashTable", [](auto& bytes) { set_word(bytes, kHashSize, 0); }, ""},
      {"TinyHashTableAnywhere",
       [](auto& bytes) {
         set_word(bytes, kHashSize, 2);
         // The offset is past the end and not a multiple of four, which would be a fault if the
         // table were used. With two entries it must be ignored.
         set_word(bytes, kHashTable, 0x7fffffff);
       },
       ""},
  };
}

class CatalogueBytes : public ::testing::TestWithParam<SpoiltCatalogue> {};

TEST_P(CatalogueBytes, AreSoundOrSayWhatIsWrong) {
  std::vector<unsigned char> bytes = german_catalogue();
  // Guards against a missing or nearly empty catalogue, on which the cases that edit words would
  // reach outside the bytes.
  ASSERT_GT(bytes.size(), 1000U);
  ASSERT_EQ(word_at(bytes, 0), 0x950412deU) << "built in another byte order than this machine's";
  GetParam().spoil(bytes);
  // No fault becomes an empty text, which is how the table writes a sound catalogue.
  EXPECT_EQ(catalogue_fault(bytes).value_or(""), GetParam().fault);
}

INSTANTIATE_TEST_SUITE_P(Catalogues, CatalogueBytes, ::testing::ValuesIn(spoilt_catalogues()),
                         [](const auto& spoilt) { return spoilt.param.name; });

TEST(CatalogueBytes, InTheOtherByteOrderAreReadInIt) {
  Scratch scratch;
  const fs::path big_endian = scratch.path() / "de.mo";
  // The repository's own German translations are compiled for the other byte order, so the result
  // is a real catalogue and not a hand-swapped one.
  const auto made = reliability::run_child(
      {NAGIROO_MSGFMT, "--endianness=big", "-o", big_endian.string(), NAGIROO_PO_DIR "/de.po"},
      scratch.path());
  ASSERT_EQ(made.exit_code, 0) << made.err;
  std::ifstream in(big_endian, std::ios::binary);
  std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
  EXPECT_EQ(catalogue_fault(bytes), std::nullopt);
  // The half must be refused for its strings, as in native order. That shows the header and tables
  // were still read correctly, since misread offsets would put a string table outside.
  bytes.resize(bytes.size() / 2);
  EXPECT_EQ(catalogue_fault(bytes).value_or(""),
            "a string lies outside it or lacks its closing NUL");
}

struct LanguageNames {
  std::string name;
  std::string messages_locale;
  // Null stands for LANGUAGE not being set. An empty value must give the same names as null.
  const char* language_variable;
  // The order matters, as the test compares the lists element by element.
  std::vector<std::string> names;
};

void PrintTo(const LanguageNames& names, std::ostream* out) {
  *out << names.name;
}

// Covers a comment, a tab as separator, leading blanks, words after the value and an alias with no
// value. The cases ask for JAPANESE and deutsch, so upper and lower case must not matter when an
// alias is looked up.
constexpr std::string_view kAliases =
    "# comment\n"
    "japanese\tja_JP.eucJP\n"
    "  Deutsch   de_DE.ISO-8859-1  trailing words\n"
    "lonely\n";

std::vector<LanguageNames> language_names() {
  // Each name is tried from the fullest form to the barest: the codeset as given, then in its
  // normal form, then none, and all that again without the territory. A modifier doubles the list,
  // so sr_RS.UTF-8@latin gives six names with @latin and then six without. The normal form is in
  // lower case without punctuation, and digits alone get iso in front, so 88591 becomes iso88591.
  // C or POSIX ends the list, and a name that comes up twice is kept once.
  return {
      {"LocaleName",
       "de_DE.UTF-8",
       nullptr,
       {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "de.UTF-8", "de.utf8", "de"}},
      {"LanguageOverTheLocale", "de_DE.UTF-8", "pt_BR:ja", {"pt_BR", "pt", "ja"}},
      {"EmptyLanguageIsNone",
       "fr_FR.UTF-8",
       "",
       {"fr_FR.UTF-8", "fr_FR.utf8", "fr_FR", "fr.UTF-8", "fr.utf8", "fr"}},
      {"PlainCIgnoresLanguage", "C", "de", {}},
      {"CUtf8TakesLanguage", "C.UTF-8", "de", {"de"}},
      {"CUtf8ItselfIsTried", "C.UTF-8", nullptr, {"C.UTF-8", "C.utf8", "C"}},
      {"StopsAtC", "C.UTF-8", "fr:C:de", {"fr"}},
      {"StopsAtPosix", "C.UTF-8", "::fr::POSIX:de", {"fr"}},
      {"Modifier",
       "C.UTF-8",
       "sr_RS.UTF-8@latin",
       {"sr_RS.UTF-8@latin", "sr_RS.utf8@latin", "sr_RS@latin", "sr.UTF-8@latin", "sr.utf8@latin",
        "sr@latin", "sr_RS.UTF-8", "sr_RS.utf8", "sr_RS", "sr.UTF-8", "sr.utf8", "sr"}},
      {"NormalCodesetGivenOnlyOnce",
       "C.UTF-8",
       "pt_BR.utf8",
       {"pt_BR.utf8", "pt_BR", "pt.utf8", "pt"}},
      {"DigitsOnlyCodeset", "C.UTF-8", "de.88591", {"de.88591", "de.iso88591", "de"}},
      {"EachNameOnce", "C.UTF-8", "de_DE:de:de_DE", {"de_DE", "de"}},
      {"AliasReplacesTheName",
       "C.UTF-8",
       "JAPANESE",
       {"ja_JP.eucJP", "ja_JP.eucjp", "ja_JP", "ja.eucJP", "ja.eucjp", "ja"}},
      {"AliasWithSpaces",
       "C.UTF-8",
       "deutsch",
       {"de_DE.ISO-8859-1", "de_DE.iso88591", "de_DE", "de.ISO-8859-1", "de.iso88591", "de"}},
      {"AliasWithoutValueIsNone", "C.UTF-8", "lonely", {"lonely"}},
      {"NoLanguagePart", "C.UTF-8", "_x.y", {"_x.y"}},
      {"EmptyParts", "C.UTF-8", "de_.@", {"de"}},
      {"PathsStayAsGiven", "C.UTF-8", "..:/tmp/x", {"..", "/tmp/x"}},
  };
}

class CatalogueNames : public ::testing::TestWithParam<LanguageNames> {};

TEST_P(CatalogueNames, AreGlibcsInItsOrder) {
  // The two steps run as one: the locale and LANGUAGE are first joined into one list of languages,
  // which is then expanded into names. The list is printed on failure to show which step went
  // wrong.
  const std::string languages =
      messages_languages(GetParam().messages_locale, GetParam().language_variable);
  EXPECT_EQ(catalogue_locale_names(languages, kAliases), GetParam().names) << languages;
}

INSTANTIATE_TEST_SUITE_P(Languages, CatalogueNames, ::testing::ValuesIn(language_names()),
                         [](const auto& names) { return names.param.name; });

TEST(CatalogueNames, AFileNameIsJoinedAsText) {
  // The path type's own / operator would drop the folder here, since an absolute right side
  // replaces the left. Joining as text keeps the folder in front.
  EXPECT_EQ(catalogue_file("/usr/share/locale", "/tmp/x"),
            fs::path("/usr/share/locale//tmp/x/LC_MESSAGES/nagiroo.mo"));
}

// The files glibc opens for nagiroo's catalogue under an empty folder (where it tries every one,
// as none is there), as strace sees them.
std::vector<std::string> files_glibc_tries(const fs::path& trace, const fs::path& folder) {
  std::vector<std::string> files;
  std::istringstream lines(reliability::slurp(trace));
  // The opening quote is part of the search text, so only a path that begins with the folder
  // matches, not one that has it further in.
  const std::string start = "\"" + folder.string() + "/";
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.find(start);
    if (at == std::string::npos) continue;
    // From a line such as openat(AT_FDCWD, "/s/locale/de/LC_MESSAGES/nagiroo.mo", ...) this takes
    // what stands between the quotes. The search starts at + 1 to pass over the opening quote.
    const std::size_t end = line.find('"', at + 1);
    const std::string file = line.substr(at + 1, end - at - 1);
    // Leaves out other files opened under the folder. The order of the trace is kept, as the
    // comparison depends on it.
    if (file.ends_with("/nagiroo.mo")) files.push_back(file);
  }
  return files;
}

class CatalogueNamesAgainstGlibc : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(CatalogueNamesAgainstGlibc, NameEveryFileGlibcTries) {
  Scratch scratch;
  const fs::path folder = scratch.path() / "locale";
  fs::create_directory(folder);
  const fs::path trace = scratch.path() / "trace";
  // The trace goes to its own file, which keeps the probe's output apart from it. env -i starts
  // from an empty environment, so the language settings of the machine running the test have no
  // effect.
  std::vector<std::string> argv{"strace", "-f",           "-qq", "-e", "trace=open,openat",
                                "-o",     trace.string(), "env", "-i"};
  // env takes words with an equals sign as variables and the first one without as the program. All
  // settings must therefore come before the probe's path.
  argv.insert(argv.end(), GetParam().begin(), GetParam().end());
  // LeakSanitizer, in the sanitizer build, cannot run under strace.
  argv.push_back("ASAN_OPTIONS=detect_leaks=0");
  argv.push_back(NAGIROO_CATALOGUE_PROBE);
  argv.push_back(folder.string());
  const auto probe = reliability::run_child(argv, scratch.path());
  // Without this, a probe that failed to start would leave both lists empty, and they would
  // compare as equal.
  ASSERT_EQ(probe.exit_code, 0) << probe.err;
  std::vector<std::string> checked;
  std::istringstream lines(probe.out);
  // The probe prints one path on each line, in the order it checked them.
  for (std::string line; std::getline(lines, line);) checked.push_back(line);
  const std::vector<std::string> tried = files_glibc_tries(trace, folder);
  // Every file glibc opens is checked first, in glibc's order. Under C.UTF-8, glibc 2.41 opens
  // none (it ignores LANGUAGE there as under C) where 2.36 follows LANGUAGE; the check, which
  // cannot tell them apart, takes the wider list, which costs only the checking.
  const bool under_c_utf8 = std::ranges::any_of(
      GetParam(), [](const std::string& variable) { return variable.ends_with("=C.UTF-8"); });
  // An empty trace is accepted only under C.UTF-8. With LANG=C it goes on to the comparison, so
  // there the check must list nothing either.
  if (tried.empty() && under_c_utf8) {
    SUCCEED() << "glibc opened no catalogue under C.UTF-8; " << checked.size() << " were checked";
  } else {
    EXPECT_EQ(checked, tried);
  }
}

// Each list holds the variables handed to env for one run. Between them they use aliases,
// modifiers, digit-only codesets, a C in mid-list and names that are paths.
INSTANTIATE_TEST_SUITE_P(
    Environments, CatalogueNamesAgainstGlibc,
    ::testing::Values(std::vector<std::string>{"LANG=de_DE.UTF-8"},
                      std::vector<std::string>{"LANG=ja_JP.UTF-8", "LC_MESSAGES=pt_BR.UTF-8"},
                      std::vector<std::string>{"LANG=C.UTF-8"},
                      std::vector<std::string>{"LANG=C", "LANGUAGE=de"},
                      std::vector<std::string>{"LC_ALL=C.UTF-8", "LANGUAGE=japanese:de.88591"},
                      std::vector<std::string>{"LANG=fr_FR.UTF-8",
                                               "LANGUAGE=sr_RS.UTF-8@latin:pt_BR.utf8:C:de"},
                      std::vector<std::string>{"LANG=C.UTF-8", "LANGUAGE=..:/x:_y.z:de_.@:de"},
                      std::vector<std::string>{"LANG=no_SUCH.UTF-8", "LANGUAGE=de"}));

// A tree in a scratch folder, and the path in it to ask about.
struct TrustCase {
  std::string name;
  // Builds the tree under the given root and returns the path to ask about, which need not exist.
  std::function<fs::path(const fs::path& root)> make;
  PathEnd end;
  PathTrust trust;
  // Set for the cases that give something to another user. They are skipped when the tests do not
  // run as root.
  bool needs_root = false;
};

void PrintTo(const TrustCase& trust_case, std::ostream* out) {
  *out << trust_case.name;
}

fs::path folder_in(const fs::path& root, const std::string& name,
                   fs::perms mode = fs::perms(0755)) {
  fs::create_directories(root / name);
  // The mode is set separately because the umask would otherwise cut it down. Only the last folder
  // gets it: for a/b, the folder a keeps the mode it was created with.
  fs::permissions(root / name, mode);
  return root / name;
}

fs::path file_in(const fs::path& folder, fs::perms mode = fs::perms(0644)) {
  // The stream is a temporary and closes at the end of this statement, so the file is written
  // before its mode changes.
  std::ofstream(folder / "nagiroo.mo") << "x";
  fs::permissions(folder / "nagiroo.mo", mode);
  return folder / "nagiroo.mo";
}

void give_to_nobody(const fs::path& path) {
  // lchown changes a link itself and not what it points to, which the case with another user's
  // link relies on. ASSERT needs a function that returns void, and on failure it leaves only this
  // helper, so the caller goes on building its tree.
  ASSERT_EQ(lchown(path.c_str(), kNobody, kNobody), 0) << path;
}

std::vector<TrustCase> trust_cases() {
  using fs::perms;
  // Both modes let anyone add entries. The sticky bit also stops users from renaming or removing
  // what belongs to others, so an existing entry of the user's own stays put in the first kind but
  // not in the second.
  const perms open_sticky = perms(01777), open = perms(0777);
  // The expected result depends on who could change the answer. A missing path is absent in the
  // user's own folder, but refused in a sticky open one, because anyone could create it there. An
  // open folder at the end is refused even when sticky, as others could add catalogues to it.
  return {
      {"OwnFolder", [](auto& root) { return folder_in(root, "a/b"); }, PathEnd::folder,
       PathTrust::trusted},
      {"OwnFile", [](auto& root) { return file_in(folder_in(root, "a")); }, PathEnd::file,
       PathTrust::trusted},
      {"MissingInOwnFolder", [](auto& root) { return folder_in(root, "a") / "b" / "c"; },
       PathEnd::file, PathTrust::absent},
      {"ThroughAStickyOpenFolder",
       [open_sticky](auto& root) {
         folder_in(root, "tmp", open_sticky);
         // The new folder belongs to the user and has mode 0755, so the sticky bit on tmp is
         // enough to keep it in place.
         return folder_in(root, "tmp/locale");
       },
       PathEnd::folder, PathTrust::trusted},
      {"MissingInAStickyOpenFolder",
       [open_sticky](auto& root) { return folder_in(root, "tmp", open_sticky) / "locale"; },
       PathEnd::folder, PathTrust::refused},
      {"ThroughAnOpenFolder",
       [open](auto& root) {
         folder_in(root, "a", open);
         // The last folder is itself closed to others, but anyone who may write to a could rename
         // it and put another in its place.
         return folder_in(root, "a/locale");
       },
       PathEnd::folder, PathTrust::refused},
      {"AnOpenFolderAtTheEnd",
       [open_sticky](auto& root) { return folder_in(root, "locale", open_sticky); },
       PathEnd::folder, PathTrust::refused},
      {"AFileAnyoneMayWrite", [](auto& root) { return file_in(folder_in(root, "a"), perms(0666)); },
       PathEnd::file, PathTrust::refused},
      {"AFileWhereAFolderShouldBe", [](auto& root) { return file_in(folder_in(root, "a")); },
       PathEnd::folder, PathTrust::absent},
      {"ALinkToAnOwnFolder",
       [](auto& root) {
         folder_in(root, "real/locale");
         // A relative target is resolved from the folder that holds the link, so link/locale leads
         // to real/locale.
         fs::create_directory_symlink("real", root / "link");
         return root / "link" / "locale";
       },
       PathEnd::folder, PathTrust::trusted},
      {"ALinkUpAndIntoAnOpenFolder",
       [open](auto& root) {
         folder_in(root, "open/locale", perms(0755));
         // folder_in set the mode of open/locale only, so its parent has to be opened separately.
         fs::permissions(root / "open", open);
         folder_in(root, "a/b");
         // Starting from a/b, two steps up reach the root of the tree and then open. None of the
         // folders written in the path is open to others, so the refusal must come from following
         // the link.
         fs::create_directory_symlink("../../open", root / "a/b/up");
         return root / "a/b/up/locale";
       },
       PathEnd::folder, PathTrust::refused},
      {"DotDotIntoAnOpenFolder",
       [open](auto& root) {
         folder_in(root, "a/b");
         folder_in(root, "open/locale");
         fs::permissions(root / "open", open);
         // The dots climb back out of a/b, which therefore has to exist. The path ends in
         // open/locale, and the open parent is what gets it refused.
         return root / "a/b/../../open/locale";
       },
       PathEnd::folder, PathTrust::refused},
      {"ALinkLoop",
       [](auto& root) {
         // The link points to itself, so following it never arrives. The check must give up and
         // report the path as absent.
         fs::create_directory_symlink("loop", root / "loop");
         return root / "loop" / "locale";
       },
       PathEnd::folder, PathTrust::absent},
      {"AFolderOfAnotherUser",
       [](auto& root) {
         const fs::path folder = folder_in(root, "a/b");
         // Only the parent changes hands. The owner of a could swap b for another folder, although
         // b still belongs to the user.
         give_to_nobody(root / "a");
         return folder;
       },
       PathEnd::folder, PathTrust::refused, true},
      {"AFileOfAnotherUser",
       [](auto& root) {
         const fs::path file = file_in(folder_in(root, "a"));
         // Mode 0644 keeps others from writing, but not the owner, so the owner has to be checked
         // as well as the mode.
         give_to_nobody(file);
         return file;
       },
       PathEnd::file, PathTrust::refused, true},
      {"AnOwnFolderThroughAnotherUsersLink",
       [](auto& root) {
         folder_in(root, "real/locale");
         folder_in(root, "theirs");
         fs::create_directory_symlink("../real", root / "theirs/link");
         // The folder behind the link stays the user's own. Whoever owns the link and its folder
         // could still point it elsewhere, so the link's owner counts too.
         give_to_nobody(root / "theirs/link");
         give_to_nobody(root / "theirs");
         return root / "theirs/link/locale";
       },
       PathEnd::folder, PathTrust::refused, true},
  };
}

class PathTrustOf : public ::testing::TestWithParam<TrustCase> {};

TEST_P(PathTrustOf, OnlyRootAndTheUserCanChangeWhatIsTrusted) {
  // The skip comes before the tree is built, as the chown in it would fail for an ordinary user.
  if (GetParam().needs_root && geteuid() != 0) GTEST_SKIP() << "needs root, to chown";
  Scratch scratch;
  const fs::path path = GetParam().make(scratch.path());
  const TrustedPath found = trusted_path(path, GetParam().end, geteuid());
  EXPECT_EQ(found.trust, GetParam().trust) << path << ": " << found.problem;
  if (found.trust == PathTrust::trusted) {
    // The resolved path must have its links and dots worked out, so that a caller opens the place
    // that was checked: link/locale becomes real/locale.
    EXPECT_EQ(found.resolved, fs::weakly_canonical(path));
  } else if (found.trust == PathTrust::refused) {
    // A refusal must give its reason. An absent path need not.
    EXPECT_FALSE(found.problem.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, PathTrustOf, ::testing::ValuesIn(trust_cases()),
                         [](const auto& trust_case) { return trust_case.param.name; });

// A fake build tree with its locale folder, and programs in it and elsewhere.
class CatalogueFolderChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only the locale folders are made. The programs named in the tests do not exist, so the
    // choice has to work from their paths.
    fs::create_directories(build() / "locale");
    fs::create_directories(installed() / "share" / "locale");
  }
  fs::path build() const { return scratch_.path() / "build"; }
  fs::path installed() const { return scratch_.path() / "usr"; }

 private:
  // GoogleTest makes a new fixture object for each test, so a change of owner in one test does not
  // reach the next.
  Scratch scratch_;
};

TEST_F(CatalogueFolderChoice, AProgramInItsBuildTreeTakesTheBuildsLocaleFolder) {
  EXPECT_EQ(catalogue_folder(build() / "src/platform/linux_entry/nagiroo", build(), geteuid()),
            build() / "locale");
}

TEST_F(CatalogueFolderChoice, AnInstalledProgramTakesTheFolderBesideItsBinFolder) {
  // The folder is found from the program's own path: usr/bin/nagiroo leads to usr/share/locale.
  // The build tree is given as well, but the program does not lie in it.
  EXPECT_EQ(catalogue_folder(installed() / "bin/nagiroo", build(), geteuid()),
            installed() / "share/locale");
  // Also from a copy of the build tree elsewhere, and without any build tree (a release).
  EXPECT_EQ(catalogue_folder(installed() / "bin/nagiroo", build().string() + "-copy", geteuid()),
            installed() / "share/locale");
  // No value stands for a program that knows of no build tree.
  EXPECT_EQ(catalogue_folder(installed() / "bin/nagiroo", std::nullopt, geteuid()),
            installed() / "share/locale");
}

TEST_F(CatalogueFolderChoice, AReleaseProgramInABuildTreeNeverTakesItsLocaleFolder) {
  const std::optional<fs::path> folder =
      catalogue_folder(build() / "src/platform/linux_entry/nagiroo", std::nullopt, geteuid());
  // Only the build's folder is ruled out. What is found instead depends on the machine, and
  // finding nothing passes too, since an empty optional never equals a path.
  EXPECT_NE(folder, build() / "locale");
}

TEST_F(CatalogueFolderChoice, AFolderOfAnotherUserIsPassedOver) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to chown";
  give_to_nobody(build() / "locale");
  // Giving away share is enough to rule out share/locale below it, though that folder itself keeps
  // its owner.
  give_to_nobody(installed() / "share");
  // The build's own folder is now refused and there is no share/locale beside its bin, so the
  // system's folder is what remains.
  EXPECT_EQ(catalogue_folder(build() / "bin/nagiroo", build(), geteuid()),
            fs::path("/usr/share/locale"));
  EXPECT_EQ(catalogue_folder(installed() / "bin/nagiroo", build(), geteuid()),
            fs::path("/usr/share/locale"));
}

}  // namespace
}  // namespace nagiroo::posix
