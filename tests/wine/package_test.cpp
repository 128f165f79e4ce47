// nagiroo.scr as a file: self-contained, with what Windows reads from it.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace nagiroo::wine_test {
namespace {

// What objdump of the cross toolchain prints for a program with `option` (-p, -h, -t).
std::string objdump(const std::filesystem::path& program, const std::string& option) {
  const std::string command =
      "x86_64-w64-mingw32-objdump " + option + " '" + program.string() + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string output;
  if (!pipe) return output;
  std::array<char, 512> line{};
  while (std::fgets(line.data(), line.size(), pipe.get()) != nullptr) output += line.data();
  return output;
}

int count_lines_starting(const std::string& text, const std::string& start) {
  int count = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) count += line.starts_with(start) ? 1 : 0;
  return count;
}

// The DLLs a program imports.
std::set<std::string> imported_dlls(const std::filesystem::path& program) {
  std::set<std::string> dlls;
  std::istringstream lines(objdump(program, "-p"));
  for (std::string text; std::getline(lines, text);) {
    const auto at = text.find("DLL Name: ");
    if (at == std::string::npos) continue;
    std::string name = text.substr(at + 10);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    dlls.insert(name);
  }
  return dlls;
}

// Every function a program imports by name, as "dll function", the DLL in lower case.
std::set<std::string> imported_functions(const std::filesystem::path& program) {
  std::set<std::string> functions;
  std::istringstream lines(objdump(program, "-p"));
  std::string dll;
  for (std::string text; std::getline(lines, text);) {
    if (const auto at = text.find("DLL Name: "); at != std::string::npos) {
      dll = text.substr(at + 10);
      for (char& c : dll) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      continue;
    }
    // Under its DLL's name, "\t<address>\t <hint>  <name>" (binutils 2.40, Debian 12) or
    // "\t<address>  <ordinal or <none>>  <hint in hex>  <name>" (binutils 2.44, Debian 13).
    std::istringstream words(text);
    std::vector<std::string> fields;
    for (std::string word; words >> word;) fields.push_back(word);
    const auto all_of = [](const std::string& word, const char* digits) {
      return !word.empty() && word.find_first_not_of(digits) == std::string::npos;
    };
    const bool old_form = fields.size() == 3 && all_of(fields[1], "0123456789");
    const bool new_form = fields.size() == 4 &&
                          (fields[1] == "<none>" || all_of(fields[1], "0123456789")) &&
                          all_of(fields[2], "0123456789abcdef");
    if (dll.empty() || text.empty() || text[0] != '\t' || !(old_form || new_form) ||
        !all_of(fields[0], "0123456789abcdef")) {
      if (text.empty() || text[0] != '\t') dll.clear();  // the table has ended
      continue;
    }
    functions.insert(dll + " " + fields.back());
  }
  return functions;
}

// A function of the system DLLs that Windows 7 SP1 lacks, with the first Windows that has it
// and the documentation page that says so.
struct NewerFunction {
  std::string minimum_client;
  std::string source;
};

// newer_than_windows_7.txt, by "dll function".
std::map<std::string, NewerFunction> functions_newer_than_windows_7() {
  std::map<std::string, NewerFunction> listed;
  std::istringstream lines(
      read_file(std::filesystem::path(NAGIROO_SOURCE_DIR) / "tests/wine/newer_than_windows_7.txt"));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line.starts_with("#")) continue;
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
    EXPECT_EQ(fields.size(), 4u) << line;
    if (fields.size() != 4) continue;
    EXPECT_TRUE(fields[0].ends_with(".dll")) << line;
    EXPECT_TRUE(fields[2].starts_with("Windows ")) << line;
    EXPECT_TRUE(fields[3].starts_with("https://learn.microsoft.com/")) << line;
    EXPECT_TRUE(
        listed.emplace(fields[0] + " " + fields[1], NewerFunction{fields[2], fields[3]}).second)
        << "listed twice: " << line;
  }
  return listed;
}

TEST(PackageTest, ImportsNoFunctionThatWindows7Lacks) {
  const auto scr = windows_build_dir() / "src/platform/win32/nagiroo.scr";
  const std::map<std::string, NewerFunction> newer = functions_newer_than_windows_7();
  ASSERT_GT(newer.size(), 50u);
  const std::set<std::string> imported = imported_functions(scr);
  // The table was read: the window procedure's and the saver window's own.
  ASSERT_TRUE(imported.contains("user32.dll DefWindowProcW")) << objdump(scr, "-p");
  ASSERT_TRUE(imported.contains("user32.dll CreateWindowExW"));
  for (const std::string& function : imported) {
    if (const auto found = newer.find(function); found != newer.end()) {
      ADD_FAILURE() << function << " needs " << found->second.minimum_client << " ("
                    << found->second.source << "): look it up at run time";
    }
  }
}

TEST(PackageTest, NeedsNoDllBesideItself) {
  const auto scr = windows_build_dir() / "src/platform/win32/nagiroo.scr";
  const std::set<std::string> system_dlls{"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll",
                                          "msvcrt.dll"};
  const std::set<std::string> dlls = imported_dlls(scr);
  EXPECT_FALSE(dlls.empty());
  for (const std::string& dll : dlls) EXPECT_TRUE(system_dlls.count(dll)) << dll;
}

// String 1 is the name the Screen Saver settings list it by: "Nagiroo" whatever the language
// of the user's interface, beside the string tables of every catalogue.
TEST(PackageTest, CarriesItsNameIconManifestAndVersion) {
  auto session = session_for_this_test();
  for (const char* locale : {"C.UTF-8", "ja_JP.UTF-8", "de_DE.UTF-8", "zh_CN.UTF-8"}) {
    session->set_language(locale);
    std::string output;
    ASSERT_EQ(
        session->run("win_probe.exe",
                     {"resources", WineSession::windows_path(session->run_dir() / "nagiroo.scr")},
                     &output),
        0)
        << locale << "\n"
        << output;
    EXPECT_NE(output.find("string1 Nagiroo\n"), std::string::npos) << locale << "\n" << output;
    EXPECT_NE(output.find("icon 32 32\n"), std::string::npos) << output;
    EXPECT_NE(output.find("manifest dpi-aware\n"), std::string::npos) << output;
    EXPECT_NE(output.find("description Nagiroo\n"), std::string::npos) << output;
  }
}

// Every translation's FileVersion and ProductVersion, and the numbers Explorer shows, say the
// version of the build.
TEST(PackageTest, EveryVersionStringIsTheBuildsVersion) {
  auto session = session_for_this_test();
  std::string output;
  ASSERT_EQ(
      session->run("win_probe.exe",
                   {"resources", WineSession::windows_path(session->run_dir() / "nagiroo.scr")},
                   &output),
      0)
      << output;
  int version_strings = 0;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string kind, block, name, text;
    words >> kind >> block >> name;
    std::getline(words >> std::ws, text);
    if (kind != "version" || !name.ends_with("Version")) continue;
    EXPECT_EQ(text, NAGIROO_VERSION) << block << " " << name;
    ++version_strings;
  }
  EXPECT_GE(version_strings, 2) << output;
  const std::string fixed = std::string(NAGIROO_VERSION) + ".0";
  EXPECT_NE(output.find("fixed-version " + fixed + " " + fixed + "\n"), std::string::npos)
      << output;
}

// What win_probe reads from the session's nagiroo.scr as Explorer would.
std::string resources_of_the_saver(WineSession& session) {
  std::string output;
  EXPECT_EQ(session.run("win_probe.exe",
                        {"resources", WineSession::windows_path(session.run_dir() / "nagiroo.scr")},
                        &output),
            0)
      << output;
  return output;
}

// The processor of the build (amd64 for x64, x86) and the Windows versions the program is
// written for, which then give it their own behaviour: 7, 8, 8.1, and 10 and 11.
TEST(PackageTest, TheManifestNamesItsProcessorAndTheWindowsItRunsOn) {
  auto session = session_for_this_test();
  const std::string output = resources_of_the_saver(*session);
  const std::string arch = NAGIROO_WINDOWS_ARCH;
  EXPECT_NE(
      output.find(std::string("manifest-architecture ") + (arch == "x64" ? "amd64" : "x86") + "\n"),
      std::string::npos)
      << output;
  EXPECT_EQ(count_lines_starting(output, "manifest-architecture "), 1) << output;
  for (const char* id : {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",     // Windows 7
                         "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",     // Windows 8
                         "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",     // Windows 8.1
                         "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {  // Windows 10 and 11
    EXPECT_NE(output.find(std::string("manifest-supported-os ") + id + "\n"), std::string::npos)
        << id << "\n"
        << output;
  }
  // Nothing older (Vista's id) is claimed.
  EXPECT_EQ(count_lines_starting(output, "manifest-supported-os "), 4) << output;
}

// The icon's pictures as the shell picks among them: each size it asks for, in 32-bit colour.
TEST(PackageTest, TheIconHasEachSizeTheShellAsksForIn32BitColour) {
  auto session = session_for_this_test();
  const std::string output = resources_of_the_saver(*session);
  for (int size : {16, 24, 32, 48, 256}) {
    const std::string line =
        "icon-picture " + std::to_string(size) + " " + std::to_string(size) + " 32\n";
    EXPECT_NE(output.find(line), std::string::npos) << line << output;
  }
  EXPECT_EQ(count_lines_starting(output, "icon-picture "), 5) << output;
}

// The release's file holds no symbol table and no DWARF sections.
TEST(PackageTest, CarriesNoSymbolsOrDebugInformation) {
  const auto scr = windows_build_dir() / "src/platform/win32/nagiroo.scr";
  const std::string sections = objdump(scr, "-h");
  ASSERT_NE(sections.find(".text"), std::string::npos) << sections;
  EXPECT_EQ(sections.find(".debug_"), std::string::npos) << sections;
  const std::string symbols = objdump(scr, "-t");
  EXPECT_NE(symbols.find("no symbols"), std::string::npos) << symbols.substr(0, 2000);
}

// One language-neutral translation (0000, Unicode code page 1200) with the copyright line of
// LICENSE, so Explorer's Details show the same in every interface language.
TEST(PackageTest, TheVersionIsLanguageNeutralAndCarriesTheLicensesCopyright) {
  std::string copyright;
  {
    std::istringstream license(read_file(std::filesystem::path(NAGIROO_SOURCE_DIR) / "LICENSE"));
    for (std::string line; std::getline(license, line) && copyright.empty();) {
      if (line.starts_with("Copyright ")) copyright = line;
    }
  }
  ASSERT_FALSE(copyright.empty()) << "LICENSE names no copyright holder";
  auto session = session_for_this_test();
  std::string output;
  ASSERT_EQ(
      session->run("win_probe.exe",
                   {"resources", WineSession::windows_path(session->run_dir() / "nagiroo.scr")},
                   &output),
      0)
      << output;
  std::set<std::string> blocks;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string kind, block;
    words >> kind >> block;
    if (kind == "version") blocks.insert(block);
  }
  EXPECT_EQ(blocks, std::set<std::string>{"000004B0"}) << output;
  EXPECT_NE(output.find("version 000004B0 LegalCopyright " + copyright + "\n"), std::string::npos)
      << output;
}

}  // namespace
}  // namespace nagiroo::wine_test
