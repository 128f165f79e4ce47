// The Debian package as cpack builds it from this build folder: what it holds (the catalogues
// too), its desktop entry in every language, what lintian says about it, that its manual pages
// render and name what the program stores, and that `make install` lays out the same files,
// names its own prefix in the desktop entry and is taken away again by `make uninstall`.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "program/settings_store.h"
#include "run_command.h"

namespace {

namespace fs = std::filesystem;
using namespace nagiroo::package_test;

// The languages of the catalogues, as po/LINGUAS lists them.
std::vector<std::string> catalogue_languages() {
  std::vector<std::string> languages;
  std::istringstream words(NAGIROO_LANGUAGES);
  for (std::string word; words >> word;) languages.push_back(word);
  return languages;
}

// The package's files, links and folders as "path" or "path -> target", without "./".
std::set<std::string> package_entries(const fs::path& deb) {
  const CommandResult listing = run({"dpkg-deb", "--contents", deb.string()});
  EXPECT_EQ(listing.status, 0) << listing.output;
  std::set<std::string> entries;
  for (const std::string& line : lines_of(listing.output)) {
    // drwxr-xr-x root/root 0 2026-01-01 00:00 ./usr/bin/
    std::istringstream fields(line);
    std::string mode, owner, size, date, time, rest;
    fields >> mode >> owner >> size >> date >> time;
    std::getline(fields, rest);
    rest.erase(0, rest.find_first_not_of(' '));
    if (rest.starts_with("./")) rest.erase(0, 1);
    if (rest.size() > 1 && rest.ends_with("/")) rest.pop_back();
    if (rest != "/") entries.insert(rest);
  }
  return entries;
}

// Every path under `root`, as "/path" or "/path -> target" for links.
std::set<std::string> tree_entries(const fs::path& root) {
  std::set<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string path = "/" + fs::relative(entry.path(), root).string();
    if (entry.is_symlink()) path += " -> " + fs::read_symlink(entry.path()).string();
    entries.insert(path);
  }
  return entries;
}

// The value of `key` in a desktop entry, "" where it has none.
std::string desktop_entry_value(const fs::path& entry, const std::string& key) {
  std::ifstream in(entry);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(key + "=")) return line.substr(key.size() + 1);
  }
  return {};
}

class Package : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    work_ = fs::path(NAGIROO_BUILD_DIR) / "tests" / "package" / "work";
    fs::remove_all(work_);
    fs::create_directories(work_);
    const CommandResult cpack =
        run({"cpack", "-G", "DEB", "--config",
             std::string(NAGIROO_BUILD_DIR) + "/CPackConfig.cmake", "-B", work_.string()});
    build_log_ = cpack.output;
    deb_ = work_ / ("nagiroo_" + std::string(NAGIROO_PACKAGE_VERSION) + "_amd64.deb");
    built_ = cpack.status == 0 && fs::exists(deb_);
  }

  void SetUp() override {
    ASSERT_TRUE(built_) << "cpack did not build " << deb_ << "\n" << build_log_;
  }

  static inline fs::path work_;
  static inline fs::path deb_;
  static inline std::string build_log_;
  static inline bool built_ = false;
};

TEST_F(Package, HoldsTheProgramsTheHackItsSettingsTheManualPagesAndTheDocs) {
  const std::set<std::string> entries = package_entries(deb_);
  for (const std::string expected : {
           "/usr/bin/nagiroo",
           "/usr/bin/nagiroo-render",
           "/usr/libexec/xscreensaver/nagiroo -> ../../bin/nagiroo",
           "/usr/share/xscreensaver/config/nagiroo.xml",
           "/usr/share/applications/screensavers/nagiroo.desktop",
           "/usr/share/man/man6/nagiroo.6.gz",
           "/usr/share/man/man1/nagiroo-render.1.gz",
           "/usr/share/doc/nagiroo/copyright",
           "/usr/share/doc/nagiroo/changelog.gz",
       }) {
    EXPECT_TRUE(entries.contains(expected))
        << expected << " missing; the package holds:\n"
        << run({"dpkg-deb", "--contents", deb_.string()}).output;
  }
  // Every catalogue, where glibc's gettext looks for the programs' messages.
  ASSERT_FALSE(catalogue_languages().empty());
  for (const std::string& language : catalogue_languages()) {
    const std::string catalogue = "/usr/share/locale/" + language + "/LC_MESSAGES/nagiroo.mo";
    EXPECT_TRUE(entries.contains(catalogue)) << catalogue << " missing";
  }
  // Nothing of the build or the tests slips in.
  for (const std::string& entry : entries) {
    EXPECT_TRUE(entry == "/usr" || entry.starts_with("/usr/")) << entry;
    EXPECT_EQ(entry.find("test"), std::string::npos) << entry;
  }
}

// The desktop entry's Comment in every language of the catalogues, as msgfmt --desktop writes
// it; its Name is "Nagiroo" in every language, so it has no Name[xx].
TEST_F(Package, TheDesktopEntryHasItsCommentInEveryLanguageAndOneName) {
  const fs::path unpacked = work_ / "unpacked-desktop";
  ASSERT_EQ(run({"dpkg-deb", "--extract", deb_.string(), unpacked.string()}).status, 0);
  std::ifstream in(unpacked / "usr/share/applications/screensavers/nagiroo.desktop");
  std::set<std::string> keys;
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    EXPECT_TRUE(keys.insert(key).second) << key << " twice";
    if (key.starts_with("Name")) names.push_back(line);
    if (key.starts_with("Comment[")) {
      EXPECT_GT(line.size(), equals + 1) << line;
    }
  }
  EXPECT_EQ(names, std::vector<std::string>{"Name=Nagiroo"});
  EXPECT_TRUE(keys.contains("Comment"));
  EXPECT_EQ(
      desktop_entry_value(unpacked / "usr/share/applications/screensavers/nagiroo.desktop", "Exec"),
      "/usr/libexec/xscreensaver/nagiroo --root");
  for (const std::string& language : catalogue_languages()) {
    EXPECT_TRUE(keys.contains("Comment[" + language + "]")) << language;
  }
}

// The package names of each clause of a Depends field, alternatives in their order:
// "a (>= 1), b | c" gives {{a}, {b, c}}.
std::vector<std::vector<std::string>> depends_clauses(const std::string& field_text) {
  std::vector<std::vector<std::string>> clauses;
  std::istringstream clause_texts(field_text);
  for (std::string clause; std::getline(clause_texts, clause, ',');) {
    std::vector<std::string> names;
    std::istringstream alternatives(clause);
    for (std::string alternative; std::getline(alternatives, alternative, '|');) {
      std::istringstream words(alternative);
      std::string name;
      if (words >> name) names.push_back(name);
    }
    if (!names.empty()) clauses.push_back(names);
  }
  return clauses;
}

TEST_F(Package, DependsOnTheLibrariesTheProgramsLinkAgainst) {
  const CommandResult depends = run({"dpkg-deb", "--field", deb_.string(), "Depends"});
  ASSERT_EQ(depends.status, 0) << depends.output;
  // Debian 13 renamed these in its 64-bit time transition: both names, the new one first, so
  // that the package installs on 12 and 13 without the old names' Provides.
  const std::vector<std::vector<std::string>> clauses = depends_clauses(depends.output);
  for (const std::vector<std::string>& renamed :
       {std::vector<std::string>{"libfltk1.3t64", "libfltk1.3"},
        {"libpng16-16t64", "libpng16-16"}}) {
    EXPECT_NE(std::find(clauses.begin(), clauses.end(), renamed), clauses.end())
        << renamed.front() << " | " << renamed.back() << " not in Depends: " << depends.output;
  }
  for (const char* library : {"libc6", "libx11-6", "libxext6", "libfltk1.3", "libpng16-16",
                              "libgif7", "libfontconfig1"}) {
    EXPECT_NE(depends.output.find(library), std::string::npos)
        << library << " not in Depends: " << depends.output;
  }
  const CommandResult name =
      run({"dpkg-deb", "--field", deb_.string(), "Package", "Version", "Architecture"});
  EXPECT_NE(name.output.find("Package: nagiroo\n"), std::string::npos) << name.output;
  EXPECT_NE(name.output.find("Version: " + std::string(NAGIROO_PACKAGE_VERSION)), std::string::npos)
      << name.output;
  EXPECT_NE(name.output.find("Architecture: amd64"), std::string::npos) << name.output;
}

// The names of the packages a field of the package's control file lists ("a (>= 1), b | c").
std::set<std::string> packages_named(const std::string& field_text) {
  std::set<std::string> names;
  std::string name;
  bool in_name = true;
  for (const char c : field_text + ",") {
    if (c == ',' || c == '|') {
      if (!name.empty()) names.insert(name);
      name.clear();
      in_name = true;
    } else if (c == '(' || c == ' ' || c == '\n') {
      in_name = name.empty();
    } else if (in_name) {
      name += c;
    }
  }
  return names;
}

// Every catalogue's language, and the English, has a face (as fontconfig sees it here) in a
// package that the package depends on or recommends, so that no caption shows a box for a
// missing glyph.
TEST_F(Package, RecommendsAFaceForTheLanguageOfEveryCatalogue) {
  const CommandResult fields = run({"dpkg-deb", "--field", deb_.string(), "Depends", "Recommends"});
  ASSERT_EQ(fields.status, 0) << fields.output;
  std::string listed;
  for (const std::string& line : lines_of(fields.output)) {
    listed += line.substr(line.find(':') + 1) + ",";
  }
  std::set<std::string> files_of_the_packages;
  for (const std::string& package : packages_named(listed)) {
    const CommandResult files = run({"dpkg-query", "--listfiles", package});
    if (files.status != 0) continue;  // not installed here, or no package at all
    for (const std::string& file : lines_of(files.output)) files_of_the_packages.insert(file);
  }
  std::ifstream linguas(NAGIROO_PO_DIR "/LINGUAS");
  std::vector<std::string> languages{"en"};
  for (std::string word; linguas >> word;) {
    if (word.starts_with("#")) {
      std::getline(linguas, word);
      continue;
    }
    languages.push_back(word);
  }
  ASSERT_GT(languages.size(), 1U) << "no catalogues in " NAGIROO_PO_DIR "/LINGUAS";
  for (std::string language : languages) {
    // fontconfig names them as RFC 3066 does: "pt-br", "zh-cn".
    std::ranges::replace(language, '_', '-');
    std::ranges::transform(language, language.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const CommandResult faces = run({"fc-list", ":lang=" + language, "file"});
    ASSERT_EQ(faces.status, 0) << faces.output;
    bool found = false;
    for (std::string file : lines_of(faces.output)) {
      if (file.ends_with(": ")) file.resize(file.size() - 2);
      found = found || files_of_the_packages.contains(file);
    }
    EXPECT_TRUE(found) << "no face for " << language << " in " << listed
                       << " (installed here: scripts/install-deps build installs them)";
  }
}

TEST_F(Package, LintianFindsNoErrorsOrWarnings) {
  const CommandResult lintian = run({"lintian", "--info", deb_.string()});
  std::vector<std::string> faults;
  std::vector<std::string> others;
  for (const std::string& line : lines_of(lintian.output)) {
    if (line.starts_with("E: ") || line.starts_with("W: ")) faults.push_back(line);
    if (line.starts_with("I: ")) others.push_back(line);
  }
  for (const std::string& line : others) std::cout << "lintian: " << line << "\n";
  EXPECT_TRUE(faults.empty()) << lintian.output;
  // lintian exits 2 when it could not check the package at all.
  EXPECT_NE(lintian.status, 2) << lintian.output;
}

TEST_F(Package, InstallLaysOutTheSameFilesAsThePackage) {
  const fs::path unpacked = work_ / "unpacked";
  const fs::path installed = work_ / "installed";
  ASSERT_EQ(run({"dpkg-deb", "--extract", deb_.string(), unpacked.string()}).status, 0);
  const CommandResult install = run({"env", "DESTDIR=" + installed.string(), "cmake", "--install",
                                     NAGIROO_BUILD_DIR, "--prefix", "/usr"});
  ASSERT_EQ(install.status, 0) << install.output;
  EXPECT_EQ(tree_entries(installed), tree_entries(unpacked));
  // The hack's link resolves to the program in both.
  EXPECT_TRUE(fs::exists(installed / "usr/libexec/xscreensaver/nagiroo"));
  EXPECT_TRUE(fs::exists(unpacked / "usr/libexec/xscreensaver/nagiroo"));
}

// `cmake --install` of this build folder, as `make install` runs it: into `destdir` under
// `prefix`, adding to the record `make uninstall` reads.
CommandResult install_into(const fs::path& destdir, const std::string& prefix,
                           const fs::path& record) {
  return run({"env", "DESTDIR=" + destdir.string(), "NAGIROO_INSTALL_RECORD=" + record.string(),
              "cmake", "--install", NAGIROO_BUILD_DIR, "--prefix", prefix});
}

CommandResult uninstall(const fs::path& record) {
  return run({"cmake", "-DNAGIROO_INSTALL_RECORD=" + record.string(), "-P",
              NAGIROO_SOURCE_DIR "/cmake/Uninstall.cmake"});
}

class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    work_ = fs::path(NAGIROO_BUILD_DIR) / "tests" / "package" / "install" / test->name();
    fs::remove_all(work_);
    fs::create_directories(work_ / "stage");
  }
  fs::path stage() const { return work_ / "stage"; }
  fs::path record() const { return work_ / "install_record.txt"; }

  fs::path work_;
};

// The desktop entry runs the hack where this install put it, not where the package puts it.
TEST_F(Install, TheDesktopEntryNamesTheHackUnderTheInstallsPrefix) {
  for (const std::string prefix : {"/usr/local", "/opt/nagiroo"}) {
    SCOPED_TRACE(prefix);
    fs::remove_all(stage());
    const CommandResult install = install_into(stage(), prefix, record());
    ASSERT_EQ(install.status, 0) << install.output;
    const fs::path entry = stage() / fs::path(prefix).relative_path() /
                           "share/applications/screensavers/nagiroo.desktop";
    const std::string hack = prefix + "/libexec/xscreensaver/nagiroo";
    EXPECT_EQ(desktop_entry_value(entry, "Exec"), hack + " --root");
    EXPECT_EQ(desktop_entry_value(entry, "TryExec"), hack);
    EXPECT_TRUE(fs::is_symlink(stage() / fs::path(hack).relative_path()));
    EXPECT_TRUE(fs::exists(stage() / fs::path(hack).relative_path())) << "the link is broken";
  }
}

// Uninstalling takes away every file and link the installs put there and the folders they
// made, and leaves what was there before: here a program of someone else's in bin/ and an
// empty man1/, as /usr/local has them on Debian.
TEST_F(Install, UninstallTakesAwayExactlyWhatTheInstallsPutThere) {
  struct Case {
    const char* name;
    std::vector<std::string> there_before;  // folders end in "/"
    int installs;
  };
  const std::vector<Case> cases{
      {"into_an_empty_folder", {}, 1},
      {"beside_other_files", {"/usr/local/bin/other-program", "/usr/local/share/man/man1/"}, 1},
      {"installed_twice", {"/usr/local/bin/"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(stage());
    fs::create_directories(stage());
    for (const std::string& path : c.there_before) {
      const fs::path place = stage() / fs::path(path).relative_path();
      if (path.ends_with("/")) {
        fs::create_directories(place);
      } else {
        fs::create_directories(place.parent_path());
        std::ofstream(place) << "not ours\n";
      }
    }
    const std::set<std::string> before = tree_entries(stage());
    for (int i = 0; i < c.installs; ++i) {
      const CommandResult install = install_into(stage(), "/usr/local", record());
      ASSERT_EQ(install.status, 0) << install.output;
    }
    ASSERT_TRUE(fs::exists(stage() / "usr/local/bin/nagiroo"));
    const CommandResult removed = uninstall(record());
    EXPECT_EQ(removed.status, 0) << removed.output;
    EXPECT_EQ(tree_entries(stage()), before) << removed.output;
    EXPECT_FALSE(fs::exists(record())) << "the record outlived what it lists";
  }
  // With nothing installed there is nothing to take away, and it says so.
  const CommandResult again = uninstall(record());
  EXPECT_NE(again.status, 0);
  EXPECT_NE(again.output.find("nothing is known to be installed"), std::string::npos)
      << again.output;
}

// The text of one section of a page as man renders it, every run of blanks one space.
std::string section_text(const std::string& page, const std::string& heading) {
  std::string text;
  bool inside = false;
  for (const std::string& line : lines_of(page)) {
    if (!line.empty() && line.front() != ' ') {
      inside = line == heading;
      continue;
    }
    if (inside) text += line + "\n";
  }
  std::istringstream words(text);
  std::string flat;
  for (std::string word; words >> word;) flat += (flat.empty() ? "" : " ") + word;
  return flat;
}

TEST_F(Package, TheManualPagesRenderAndTheirFilesSectionNamesEveryStoredKey) {
  const fs::path unpacked = work_ / "unpacked-man";
  ASSERT_EQ(run({"dpkg-deb", "--extract", deb_.string(), unpacked.string()}).status, 0);
  std::string saver_page;
  for (const char* file :
       {"usr/share/man/man6/nagiroo.6.gz", "usr/share/man/man1/nagiroo-render.1.gz"}) {
    SCOPED_TRACE(file);
    // Without hyphenation or justification, so that words stay whole and singly spaced.
    const std::string man =
        "MANWIDTH=80 man --warnings --nh --nj -l " + quoted((unpacked / file).string());
    const CommandResult warnings = run({"sh", "-c", man + " 2>&1 >/dev/null"});
    EXPECT_EQ(warnings.status, 0) << warnings.output;
    EXPECT_EQ(warnings.output, "");
    const CommandResult page = run({"sh", "-c", man + " 2>/dev/null"});
    EXPECT_EQ(page.status, 0);
    EXPECT_NE(page.output.find("SYNOPSIS"), std::string::npos) << page.output;
    if (std::string(file).find("man6") != std::string::npos) saver_page = page.output;
  }
  const std::string files = section_text(saver_page, "FILES");
  EXPECT_NE(files.find("~/.config/Mopeton/settings.ini"), std::string::npos) << files;
  EXPECT_NE(files.find(std::string("[") + std::string(nagiroo::kSettingsSection) + "]"),
            std::string::npos)
      << files;
  for (const std::string_view key : nagiroo::kStoredKeys) {
    EXPECT_NE(files.find(key), std::string::npos) << key << " missing from FILES: " << files;
  }
}

TEST_F(Package, ManualPagesAndTheChangelogAreCompressedWithoutATimestamp) {
  const fs::path unpacked = work_ / "unpacked-gz";
  ASSERT_EQ(run({"dpkg-deb", "--extract", deb_.string(), unpacked.string()}).status, 0);
  for (const char* file :
       {"usr/share/man/man6/nagiroo.6.gz", "usr/share/man/man1/nagiroo-render.1.gz",
        "usr/share/doc/nagiroo/changelog.gz"}) {
    const CommandResult test = run({"gzip", "--test", (unpacked / file).string()});
    EXPECT_EQ(test.status, 0) << file << ": " << test.output;
    // Bytes 4 to 7 of a gzip header hold its time stamp; gzip -n leaves them 0.
    std::FILE* in = std::fopen((unpacked / file).c_str(), "rb");
    ASSERT_NE(in, nullptr) << file;
    unsigned char header[10] = {};
    EXPECT_EQ(std::fread(header, 1, sizeof header, in), sizeof header) << file;
    std::fclose(in);
    EXPECT_EQ(header[4] | header[5] | header[6] | header[7], 0) << file << " has a time stamp";
  }
  // The changelog's latest entry is this version (dpkg-parsechangelog reads plain text).
  const fs::path plain = work_ / "changelog";
  run({"sh", "-c",
       "gzip -dc " + quoted((unpacked / "usr/share/doc/nagiroo/changelog.gz").string()) + " > " +
           quoted(plain.string())});
  const CommandResult version = run({"dpkg-parsechangelog", "-l", plain.string(), "-S", "Version"});
  EXPECT_EQ(version.output, std::string(NAGIROO_PACKAGE_VERSION) + "\n");
}

}  // namespace
