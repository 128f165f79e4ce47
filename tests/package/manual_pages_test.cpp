// The manual pages keep in step with the programs: every option and switch that a program's
// --help lists is described under OPTIONS, and every environment variable its sources read is
// described under ENVIRONMENT.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run_command.h"

namespace {

namespace fs = std::filesystem;
using namespace nagiroo::package_test;

std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text of each section (.SH) of a roff page, without macro names, font changes or the
// backslash of "\-".
std::map<std::string, std::string> page_sections(const std::string& roff) {
  std::map<std::string, std::string> sections;
  std::string section;
  std::istringstream lines(roff);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(".SH ")) {
      section = line.substr(4);
      std::erase(section, '"');
      continue;
    }
    if (line.starts_with(".")) {
      const std::size_t blank = line.find(' ');
      line = blank == std::string::npos ? "" : line.substr(blank + 1);
    }
    line = std::regex_replace(line, std::regex(R"(\\f[BIRP])"), "");
    line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
    sections[section] += line + "\n";
  }
  return sections;
}

bool is_word_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
}

// Whether `text` holds `word` whole: not as part of a longer option or name.
bool holds_word(const std::string& text, const std::string& word) {
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const bool starts = at == 0 || (!is_word_char(text[at - 1]) && text[at - 1] != '/');
    const std::size_t end = at + word.size();
    const bool ends = end == text.size() || !is_word_char(text[end]);
    if (starts && ends) return true;
  }
  return false;
}

// The options ("--name") and switches ("/s") that a usage text lists.
std::set<std::string> options_in_usage(const std::string& usage) {
  std::set<std::string> options;
  const std::regex option(R"((?:^|[\s\[|])(--[a-z0-9][a-z0-9-]*|/[a-z])(?=$|[\s\]|,.]))");
  std::istringstream lines(usage);
  for (std::string line; std::getline(lines, line);) {
    for (auto it = std::sregex_iterator(line.begin(), line.end(), option);
         it != std::sregex_iterator(); ++it) {
      options.insert((*it)[1]);
    }
  }
  return options;
}

// The environment variables that the C++ sources under `folder` read by name.
std::set<std::string> variables_read_in(const fs::path& folder) {
  std::set<std::string> names;
  const std::regex read(R"(\w*(?:getenv|environment)\s*\(\s*"([A-Z][A-Z0-9_]*)\")");
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".cpp" && extension != ".h") continue;
    const std::string text = read_text(entry.path());
    for (auto it = std::sregex_iterator(text.begin(), text.end(), read);
         it != std::sregex_iterator(); ++it) {
      names.insert((*it)[1]);
    }
  }
  return names;
}

struct ProgramPage {
  const char* program;
  const char* binary;
  const char* page;                  // under packaging/man
  std::vector<const char*> folders;  // under src: the code only this program runs
  const char* one_read;              // a variable the scan must find, so it cannot miss all
};

// What both programs run, besides their own front ends.
const std::vector<const char*> kSharedFolders{"engine",  "assets",          "program", "saver",
                                              "preview", "settings_dialog", "startup"};

const std::vector<ProgramPage> kPages{
    {"nagiroo",
     NAGIROO_BINARY,
     "nagiroo.6",
     {"platform/linux_entry", "platform/linux_services", "platform/xscreensaver_list",
      "platform/idle_start", "platform/x11", "platform/wayland", "platform/posix"},
     "NAGIROO_BACKEND"},  // read through a callback
    {"nagiroo-render",
     NAGIROO_RENDER_BINARY,
     "nagiroo-render.1",
     {"platform/headless", "picture_files"},
     "LANG"},
};

TEST(ManualPages, DescribeEveryOptionTheHelpLists) {
  for (const ProgramPage& program : kPages) {
    SCOPED_TRACE(program.program);
    const CommandResult help = run({"env", "LC_ALL=C", "LANGUAGE=", program.binary, "--help"});
    ASSERT_EQ(help.status, 0) << help.output;
    const std::set<std::string> options = options_in_usage(help.output);
    ASSERT_TRUE(options.contains("--help")) << help.output;
    const std::string described = page_sections(
        read_text(fs::path(NAGIROO_SOURCE_DIR) / "packaging/man" / program.page))["OPTIONS"];
    ASSERT_FALSE(described.empty()) << program.page << " has no OPTIONS";
    for (const std::string& option : options) {
      EXPECT_TRUE(holds_word(described, option))
          << program.page << " does not describe " << option << ", which --help lists";
    }
  }
}

TEST(ManualPages, DescribeEveryEnvironmentVariableTheProgramsRead) {
  for (const ProgramPage& program : kPages) {
    SCOPED_TRACE(program.program);
    // glibc reads these for the language of the messages.
    std::set<std::string> variables{"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<const char*> folders = kSharedFolders;
    folders.insert(folders.end(), program.folders.begin(), program.folders.end());
    for (const char* folder : folders) {
      const fs::path path = fs::path(NAGIROO_SOURCE_DIR) / "src" / folder;
      ASSERT_TRUE(fs::is_directory(path)) << path;
      variables.merge(variables_read_in(path));
    }
    ASSERT_TRUE(variables.contains(program.one_read));
    const std::string described = page_sections(
        read_text(fs::path(NAGIROO_SOURCE_DIR) / "packaging/man" / program.page))["ENVIRONMENT"];
    ASSERT_FALSE(described.empty()) << program.page << " has no ENVIRONMENT";
    for (const std::string& variable : variables) {
      EXPECT_TRUE(holds_word(described, variable))
          << program.page << " does not describe " << variable << ", which the program reads";
    }
  }
}

}  // namespace
