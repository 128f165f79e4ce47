// The INI settings file of the X11 front end.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/x11/ini_settings_store.h"
#include "program/settings_store.h"

namespace nagiroo::x11 {
namespace {

namespace fs = std::filesystem;

// Runs the settings store against real files, each test in a new temporary folder that the
// destructor removes. A test either writes raw text and reads it through the store, or saves
// through the store and compares the file byte for byte. The last test stands apart: it changes
// environment variables to see which folder config_home picks.
class IniStore : public ::testing::Test {
 protected:
  static fs::path fresh_folder() {
    std::string pattern = (fs::temp_directory_path() / "nagiroo-ini-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so it needs a writable string and not a literal.
    return mkdtemp(pattern.data());
  }
  ~IniStore() override { fs::remove_all(dir_); }

  fs::path file() const { return dir_ / "Mopeton" / "settings.ini"; }
  void write(const std::string& text) {
    fs::create_directories(file().parent_path());
    // Binary mode keeps "\r\n" as written, and the temporary stream closes at the end of the
    // statement, so the text is in the file before the store reads it.
    std::ofstream(file(), std::ios::binary) << text;
  }
  std::string read() const {
    std::ifstream in(file(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string get(std::string_view key) {
    return store_.get_setting("Mopeton", "Option", key, "default");
  }

  // Must stay declared before store_: members are initialised in this order, and the store is
  // built from the folder.
  fs::path dir_ = fresh_folder();
  IniSettingsStore store_{dir_};
};

TEST_F(IniStore, WithNoFileEveryKeyTakesItsDefaultAndNothingIsWritten) {
  SceneRecord m;
  load_options(m, store_);
  EXPECT_EQ(m.mouse_mode, 0);
  EXPECT_EQ(m.speed, 20);
  EXPECT_EQ(m.shadow_mode, 0);
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_FALSE(fs::exists(dir_ / "Mopeton"));
}

TEST_F(IniStore, SavedOptionsReadBackAndCreateTheFile) {
  SceneRecord m;
  m.speed = 35;
  m.mouse_mode = 1;
  m.shadow_mode = 2;
  ASSERT_TRUE(save_options(m, store_));
  EXPECT_EQ(read(), "[Option]\nmouse mode=1\ntiko speed=35\nkage mode=2\n");
  SceneRecord again;
  // A second store has to take the values from the file, not from anything the first one might
  // hold.
  IniSettingsStore fresh(dir_);
  load_options(again, fresh);
  EXPECT_EQ(again.speed, 35);
  EXPECT_EQ(again.mouse_mode, 1);
  EXPECT_EQ(again.shadow_mode, 2);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(file().parent_path()), fs::directory_iterator()),
            1);
}

TEST_F(IniStore, WritingKeepsEveryOtherLineAndReplacesOnlyTheKey) {
  // Mixes line endings, a section and a key in another letter case, spaces around the key, the
  // same key in another section, and a last line with no newline.
  write("; comment\r\n[Other]\ntiko speed=99\n\n[option]\n  Tiko Speed = 7 \r\nx=1\n[Last]\ny=2");
  ASSERT_TRUE(store_.save_setting("Mopeton", "Option", "tiko speed", "35"));
  ASSERT_TRUE(store_.save_setting("Mopeton", "Option", "kage mode", "2"));
  // The old "Tiko Speed = 7" line is rewritten in place and keeps its "\r\n". The key that was
  // missing goes after x=1, at the end of its section and not of the file, and the last line gains
  // a newline.
  EXPECT_EQ(read(),
            "; comment\r\n[Other]\ntiko speed=99\n\n[option]\ntiko speed=35\r\nx=1\nkage mode=2\n"
            "[Last]\ny=2\n");
  EXPECT_EQ(get("tiko speed"), "35");
  EXPECT_EQ(store_.get_setting("Mopeton", "Other", "tiko speed", ""), "99");
}

TEST_F(IniStore, AMalformedFileGivesDefaultsAndDoesNotCrash) {
  // The first text begins with a zero byte, so it is built with an explicit length; as a plain
  // literal it would be empty.
  const std::string junk[] = {
      std::string("\0\xff\xfe[[[=\n=\n[Option\nkage mode\n", 26),
      "[Option]\ntiko speed=fast\nmouse mode=99999\nkage mode=-\n",
      "tiko speed=5\n",  // outside any section
      std::string(100000, '['),
  };
  for (const std::string& text : junk) {
    write(text);
    SceneRecord m;
    load_options(m, store_);
    EXPECT_EQ(m.speed, 20);
    EXPECT_EQ(m.mouse_mode, 0);
    EXPECT_EQ(m.shadow_mode, 0);
  }
}

TEST_F(IniStore, FailuresAreReportedAndLoseNothing) {
  // A folder where the file should be: it can be neither read nor replaced.
  fs::create_directories(file());
  EXPECT_EQ(get("tiko speed"), "default");
  EXPECT_FALSE(store_.save_setting("Mopeton", "Option", "tiko speed", "35"));
  EXPECT_TRUE(fs::is_directory(file()));

  // Keys and values that would break the file's lines are refused.
  IniSettingsStore other(dir_ / "other");
  EXPECT_FALSE(other.save_setting("Mopeton", "Option", "key\nx", "1"));
  // Written out, this would be "a=b=1", which reads back as key "a" with the value "b=1".
  EXPECT_FALSE(other.save_setting("Mopeton", "Option", "a=b", "1"));
  EXPECT_FALSE(other.save_setting("Mopeton", "Option", "key", "1\n[Evil]"));
  EXPECT_FALSE(other.save_setting("Mopeton", "Opt]ion", "key", "1"));
  EXPECT_FALSE(other.save_setting("../escape", "Option", "key", "1"));
  // The refusals come before any folder is created.
  EXPECT_FALSE(fs::exists(dir_ / "other"));
}

TEST_F(IniStore, WritesThroughASymbolicLinkAndKeepsIt) {
  write("[Option]\nkage mode=1\n");
  const fs::path link = dir_ / "linked" / "Mopeton" / "settings.ini";
  fs::create_directories(link.parent_path());
  fs::create_symlink(file(), link);
  IniSettingsStore linked(dir_ / "linked");
  ASSERT_TRUE(linked.save_setting("Mopeton", "Option", "kage mode", "2"));
  // Replacing the file at the link's own path would turn the link into a plain file and leave the
  // target at 1.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read(), "[Option]\nkage mode=2\n");
}

TEST(ConfigHome, FollowsXdgConfigHomeOnlyWhenAbsolute) {
  const char* saved_xdg = std::getenv("XDG_CONFIG_HOME");
  // Copied now, because the setenv calls below may invalidate the pointer from getenv.
  const std::string xdg = saved_xdg != nullptr ? saved_xdg : "";
  setenv("HOME", "/home/someone", 1);
  setenv("XDG_CONFIG_HOME", "/etc/xdg-test", 1);
  EXPECT_EQ(config_home(), fs::path("/etc/xdg-test"));
  setenv("XDG_CONFIG_HOME", "relative/dir", 1);
  EXPECT_EQ(config_home(), fs::path("/home/someone/.config"));
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(config_home(), fs::path("/home/someone/.config"));
  // If the variable was not set at the start, the unsetenv above has already put that back.
  if (saved_xdg != nullptr) setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
}

}  // namespace
}  // namespace nagiroo::x11
