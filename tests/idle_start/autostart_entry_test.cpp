// The autostart entry: its Exec line runs this binary whatever its path holds, and it is
// written and removed where the session looks for it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "platform/idle_start/autostart_entry.h"

namespace nagiroo::idle_start {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// What a launcher sees of an Exec line: the string value's escapes undone, then the
// arguments split at blanks outside quotes, '\' taking the next character inside them, and
// "%%" read as '%', as freedesktop.org's desktop entry format has launchers do.
std::vector<std::string> exec_words(std::string_view line) {
  std::string unescaped;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      const char next = line[++i];
      unescaped += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next;
    } else {
      unescaped += line[i];
    }
  }
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  bool quoted = false;
  for (std::size_t i = 0; i < unescaped.size(); ++i) {
    const char c = unescaped[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < unescaped.size()) {
        word += unescaped[++i];
      } else {
        word += c;
      }
    } else if (c == ' ') {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else if (c == '"') {
      quoted = true;
      in_word = true;
    } else if (c == '%' && i + 1 < unescaped.size() && unescaped[i + 1] == '%') {
      word += '%';
      ++i;
      in_word = true;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

std::string exec_line(const std::string& entry) {
  std::istringstream lines(entry);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("Exec=")) return line.substr(5);
  }
  return {};
}

// Each path comes back whole from the Exec line, and a plain one stays unquoted.
TEST(AutostartEntry, ExecLineRunsTheBinaryWhateverItsPathHolds) {
  struct Case {
    std::string binary;
    std::string exec;  // "" when only the round trip is checked
  };
  for (const Case& c : {Case{"/usr/bin/nagiroo", "/usr/bin/nagiroo --idle 2.5"},
                        Case{"/opt/my apps/nagiroo", "\"/opt/my apps/nagiroo\" --idle 2.5"},
                        Case{"/home/x/100%/nagiroo", "/home/x/100%%/nagiroo --idle 2.5"},
                        Case{"/home/x/a\\b/nagiroo", "\"/home/x/a\\\\\\\\b/nagiroo\" --idle 2.5"},
                        Case{"/home/x/$HOME/nagiroo", "\"/home/x/\\\\$HOME/nagiroo\" --idle 2.5"},
                        Case{"/home/x/\"q\"/nagiroo", ""}, Case{"/home/x/`id`/nagiroo", ""},
                        Case{"/home/x/it's/nagiroo", ""}, Case{"/home/x/a;b&c|d/nagiroo", ""},
                        Case{"/home/x/日本/nagiroo", "/home/x/日本/nagiroo --idle 2.5"},
                        Case{"/home/x/~#*?()<>/nagiroo", ""}}) {
    const auto entry = autostart_entry_text(c.binary, "2.5");
    ASSERT_TRUE(entry) << c.binary;
    const std::string line = exec_line(*entry);
    if (!c.exec.empty()) {
      EXPECT_EQ(line, c.exec) << c.binary;
    }
    EXPECT_EQ(exec_words(line), (std::vector<std::string>{c.binary, "--idle", "2.5"})) << line;
  }
}

// A path no Exec line can carry, or one that is not absolute, gives no entry at all.
TEST(AutostartEntry, RefusesPathsAnExecLineCannotCarry) {
  for (const char* binary : {"/home/x/a\nb/nagiroo", "/home/x/tab\there", "/home/x/\x7f", "nagiroo",
                             "build/nagiroo", ""}) {
    EXPECT_FALSE(autostart_entry_text(binary, "5")) << binary;
  }
}

TEST(AutostartEntry, IsAnApplicationEntryOfItsOwn) {
  const auto entry = autostart_entry_text("/usr/bin/nagiroo", "5");
  ASSERT_TRUE(entry);
  EXPECT_TRUE(entry->starts_with("[Desktop Entry]\n")) << *entry;
  for (const char* line : {"\nType=Application\n", "\nName=Nagiroo\n", "\nNoDisplay=true\n"}) {
    EXPECT_NE(entry->find(line), std::string::npos) << line << " in\n" << *entry;
  }
}

TEST(AutostartFile, FollowsXdgConfigHomeElseHome) {
  struct Case {
    const char* config_home;
    const char* home;
    std::string file;  // "" when neither serves
  };
  for (const Case& c :
       {Case{"/c", "/h", "/c/autostart/nagiroo.desktop"},
        Case{nullptr, "/h", "/h/.config/autostart/nagiroo.desktop"},
        Case{"", "/h", "/h/.config/autostart/nagiroo.desktop"},
        Case{"relative", "/h", "/h/.config/autostart/nagiroo.desktop"}, Case{nullptr, nullptr, ""},
        Case{"relative", "also/relative", ""}, Case{"", "", ""}}) {
    std::string problem;
    const fs::path file = autostart_file(c.config_home, c.home, problem);
    EXPECT_EQ(file.string(), c.file);
    EXPECT_EQ(problem.empty(), !c.file.empty()) << problem;
  }
}

class AutostartFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "nagiroo-autostart-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    config_ = pattern;
    file_ = config_ / "autostart" / "nagiroo.desktop";
  }
  void TearDown() override { fs::remove_all(config_); }
  fs::path config_;
  fs::path file_;
};

// The folder is made when missing; a second install replaces the first whole, leaving no
// temporary file behind; the removal takes it away, and a second removal is no failure.
TEST_F(AutostartFolder, InstallReplacesAndRemoveTakesAway) {
  AutostartReport report = install_autostart(file_, "/usr/bin/nagiroo", "5");
  EXPECT_EQ(report.exit_code, 0) << report.message;
  EXPECT_NE(read_text(file_).find("Exec=/usr/bin/nagiroo --idle 5\n"), std::string::npos);
  report = install_autostart(file_, "/usr/bin/nagiroo", "0.5");
  EXPECT_EQ(report.exit_code, 0) << report.message;
  EXPECT_EQ(read_text(file_), *autostart_entry_text("/usr/bin/nagiroo", "0.5"));
  EXPECT_EQ(std::distance(fs::directory_iterator(file_.parent_path()), fs::directory_iterator()),
            1);
  struct stat status {};
  ASSERT_EQ(stat(file_.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644U);

  report = remove_autostart(file_);
  EXPECT_EQ(report.exit_code, 0) << report.message;
  EXPECT_FALSE(fs::exists(file_));
  report = remove_autostart(file_);
  EXPECT_EQ(report.exit_code, 0) << report.message;
  EXPECT_NE(report.message.find("there was no"), std::string::npos) << report.message;
}

// An entry kept elsewhere and linked in (a dotfiles folder) is rewritten where it lives, and
// the link stays.
TEST_F(AutostartFolder, InstallWritesThroughALink) {
  fs::create_directories(file_.parent_path());
  const fs::path kept = config_ / "dotfiles-nagiroo.desktop";
  std::ofstream(kept) << "old";
  fs::create_symlink(kept, file_);
  const AutostartReport report = install_autostart(file_, "/usr/bin/nagiroo", "3");
  EXPECT_EQ(report.exit_code, 0) << report.message;
  EXPECT_TRUE(fs::is_symlink(file_));
  EXPECT_EQ(read_text(kept), *autostart_entry_text("/usr/bin/nagiroo", "3"));
}

// A folder that cannot be made is a failure that says so, not a success.
TEST_F(AutostartFolder, AFolderInTheWayIsAFailure) {
  std::ofstream(config_ / "autostart") << "a file where the folder goes";
  const AutostartReport report = install_autostart(file_, "/usr/bin/nagiroo", "5");
  EXPECT_EQ(report.exit_code, 1);
  EXPECT_NE(report.message.find("cannot write"), std::string::npos) << report.message;
  const AutostartReport bad_path = install_autostart(file_, "relative/nagiroo", "5");
  EXPECT_EQ(bad_path.exit_code, 1);
}

}  // namespace
}  // namespace nagiroo::idle_start
