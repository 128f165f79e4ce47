// The INI settings file of the X11 front end.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/linux_services/ini_settings_store.h"
#include "program/settings_store.h"

namespace nagiroo::linux_entry {
namespace {

namespace fs = std::filesystem;

// Stores one value, as a group of one.
bool save_one(IniSettingsStore& store, std::string_view key, std::string_view value) {
  // save_settings takes a group, hence the array. Only success or failure is passed on; a test
  // that checks the place or the reason needs the SaveResult itself.
  const SettingValue one[] = {{key, std::string(value)}};
  return static_cast<bool>(store.save_settings(one));
}

// GoogleTest builds a new fixture for each test, so each has a folder and a store of its own, and
// the destructor removes the folder with all in it. write() and read() go to the file directly,
// not through the store, which lets a test compare the store's work with the exact bytes.
class IniStore : public ::testing::Test {
 protected:
  static fs::path fresh_folder() {
    // mkdtemp writes the final name over the six X's, so it needs a writable buffer that ends in
    // them. The returned path copies the name before the buffer goes.
    std::string pattern = (fs::temp_directory_path() / "nagiroo-ini-XXXXXX").string();
    return mkdtemp(pattern.data());
  }
  ~IniStore() override { fs::remove_all(dir_); }

  // Must match the path that the store forms under the folder it is given.
  fs::path file() const { return dir_ / "Mopeton" / "settings.ini"; }
  void write(const std::string& text) {
    fs::create_directories(file().parent_path());
    std::ofstream(file(), std::ios::binary) << text;
  }
  std::string read() const {
    std::ifstream in(file(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Getting "default" back means that the store found no value for the key.
  std::string get(std::string_view key) { return store_.get_setting(key, "default"); }

  // Has to stay above store_: members are built in the order of declaration, and store_ is built
  // from this path.
  fs::path dir_ = fresh_folder();
  IniSettingsStore store_{dir_};
};

TEST_F(IniStore, WithNoFileEveryKeyTakesItsDefaultAndNothingIsWritten) {
  Options m;
  load_options(m, store_);
  EXPECT_EQ(m.mouse_mode, 0);
  EXPECT_EQ(m.speed, 20);
  EXPECT_EQ(m.background_mode, 0);
  EXPECT_FALSE(fs::exists(file()));
  // Loading must not even create the application's folder; that is left to the first save.
  EXPECT_FALSE(fs::exists(dir_ / "Mopeton"));
}

TEST_F(IniStore, SavedOptionsReadBackAndCreateTheFile) {
  Options m;
  m.speed = 35;
  m.mouse_mode = 1;
  m.background_mode = 2;
  ASSERT_TRUE(save_options(m, store_));
  EXPECT_EQ(read(), "[Option]\nmouse mode=1\ntiko speed=35\nkage mode=2\n");
  Options again;
  // A second store on the same folder, so that the values must come from the file and not from
  // anything the first one might hold in memory.
  IniSettingsStore fresh(dir_);
  load_options(again, fresh);
  EXPECT_EQ(again.speed, 35);
  EXPECT_EQ(again.mouse_mode, 1);
  EXPECT_EQ(again.background_mode, 2);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(file().parent_path()), fs::directory_iterator()),
            1);
}

TEST_F(IniStore, WritingKeepsEveryOtherLineAndReplacesOnlyTheKey) {
  // [option] and "Tiko Speed" differ from the store's own spelling only in case and must match,
  // while the same key under [Other] keeps 99. The replaced line loses its blanks but keeps its
  // \r. A new key goes to the end of its section, before [Last], and the last line gains the
  // newline it lacked.
  write("; comment\r\n[Other]\ntiko speed=99\n\n[option]\n  Tiko Speed = 7 \r\nx=1\n[Last]\ny=2");
  ASSERT_TRUE(save_one(store_, "tiko speed", "35"));
  ASSERT_TRUE(save_one(store_, "kage mode", "2"));
  EXPECT_EQ(read(),
            "; comment\r\n[Other]\ntiko speed=99\n\n[option]\ntiko speed=35\r\nx=1\nkage mode=2\n"
            "[Last]\ny=2\n");
  EXPECT_EQ(get("tiko speed"), "35");
  // Looks in the text by section name, since the store's own reads answer from [Option].
  EXPECT_EQ(ini_lookup(read(), "Other", "tiko speed"), "99");
}

TEST_F(IniStore, AMalformedFileGivesDefaultsAndDoesNotCrash) {
  // The first text starts with a zero byte, so its length is given; without it the string would
  // end there and be empty. "fast" and "-" are no numbers, and 99999 is one but still yields the
  // default.
  const std::string junk[] = {
      std::string("\0\xff\xfe[[[=\n=\n[Option\nkage mode\n", 26),
      "[Option]\ntiko speed=fast\nmouse mode=99999\nkage mode=-\n",
      "tiko speed=5\n",  // outside any section
      std::string(100000, '['),
  };
  for (const std::string& text : junk) {
    write(text);
    Options m;
    load_options(m, store_);
    EXPECT_EQ(m.speed, 20);
    EXPECT_EQ(m.mouse_mode, 0);
    EXPECT_EQ(m.background_mode, 0);
  }
}

// A comment after a value, as people write them and as the README's own example has it.
TEST_F(IniStore, ACommentAfterAValueIsNotPartOfIt) {
  struct Case {
    const char* line;
    std::string value;
  };
  // A # or ; begins a comment only after a blank or a tab, so "2#3" and "#2" are whole values. A
  // key with nothing but a comment after the sign has an empty value, which is not the same as a
  // missing key: the read gives "" and not "default".
  const std::vector<Case> cases{
      {"bear scale=2 # doubled", "2"},
      {"bear scale=2\t; doubled", "2"},
      {"bear scale = 2                     # ~/.config/Mopeton/settings.ini, in [Option]", "2"},
      {"bear scale=2 # a comment; with # more inside", "2"},
      {"bear scale=2 #\r", "2"},
      {"bear scale= # none yet", ""},
      {"bear scale=2#3", "2#3"},  // no blank before it: part of the value
      {"bear scale=#2", "#2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    write(std::string("[Option]\n") + c.line + "\n");
    EXPECT_EQ(get("bear scale"), c.value);
  }
  // The same rule through the loaders that need numbers. The values differ from the defaults, so
  // one that was dropped because of its comment would show: speed would be 20, not 35. No blank is
  // needed after the mark, as "#big" shows.
  write("[Option]\ntiko speed=35   # slower\nkage mode=2 ; wiped\nbear scale=3 #big\n");
  Options m;
  load_options(m, store_);
  EXPECT_EQ(m.speed, 35);
  EXPECT_EQ(m.background_mode, 2);
  EXPECT_EQ(load_bear_scale(store_), 3);
}

// Saving replaces the value and keeps the comment after it.
TEST_F(IniStore, SavingANewValueKeepsTheCommentAfterTheOldOne) {
  // The blanks around the sign go, but those before "# slower" stay with the comment. In "2;not a
  // comment" no blank comes before the semicolon, so all of it is the old value and is replaced.
  write("[Option]\ntiko speed = 35   # slower\r\nkage mode=2;not a comment\n");
  ASSERT_TRUE(save_one(store_, "tiko speed", "50"));
  ASSERT_TRUE(save_one(store_, "kage mode", "1"));
  EXPECT_EQ(read(), "[Option]\ntiko speed=50   # slower\r\nkage mode=1\n");
  EXPECT_EQ(get("tiko speed"), "50");
}

TEST_F(IniStore, FailuresAreReportedAndLoseNothing) {
  // A folder where the file should be: it can be neither read nor replaced.
  fs::create_directories(file());
  // A read has no way to report an error, so a file that cannot be read gives the default; the
  // save below has to report it.
  EXPECT_EQ(get("tiko speed"), "default");
  EXPECT_FALSE(save_one(store_, "tiko speed", "35"));
  EXPECT_TRUE(fs::is_directory(file()));

  // Keys and values that would break the file's lines are refused.
  IniSettingsStore other(dir_ / "other");
  EXPECT_FALSE(save_one(other, "key\nx", "1"));
  // Written out, this would be the line a=b=1, where the key is no longer clear. Likewise the
  // value in the next check would start a section of its own.
  EXPECT_FALSE(save_one(other, "a=b", "1"));
  EXPECT_FALSE(save_one(other, "key", "1\n[Evil]"));
  // Values that would read back as something else.
  EXPECT_FALSE(save_one(other, "key", "1 # two"));
  // Blanks around a value are dropped on reading, so " 1" would come back as "1".
  EXPECT_FALSE(save_one(other, "key", " 1"));
  // The refusal has to come before any folder is created, or a rejected save would leave traces.
  EXPECT_FALSE(fs::exists(dir_ / "other"));
}

TEST_F(IniStore, WritesThroughASymbolicLinkAndKeepsIt) {
  write("[Option]\nkage mode=1\n");
  const fs::path link = dir_ / "linked" / "Mopeton" / "settings.ini";
  fs::create_directories(link.parent_path());
  fs::create_symlink(file(), link);
  IniSettingsStore linked(dir_ / "linked");
  ASSERT_TRUE(save_one(linked, "kage mode", "2"));
  // Putting a new file at the link's own name would replace the link and leave the old value in
  // the file it points to, so the save must follow the link first.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read(), "[Option]\nkage mode=2\n");
}

// Files that editors on other systems write: a UTF-8 byte order mark in front of the first line.
struct MarkedFile {
  const char* name;
  std::string text;                       // after the mark
  std::string after_save;                 // after the mark, once 35 / 1 / 2 are saved
  std::int16_t speed, mouse, background;  // what loading it gives
};

TEST_F(IniStore, AByteOrderMarkIsSkippedOnReadingAndKeptOnWriting) {
  const std::string mark = "\xEF\xBB\xBF";
  // Keys that are missing are added at the end of [Option] in the order they are saved. In the
  // CRLF case the changed line keeps its \r, while the two new lines end in a plain newline before
  // [Other]. A file holding only the mark gets the section too.
  const std::vector<MarkedFile> cases{
      {"all_three", "[Option]\nmouse mode=0\ntiko speed=150\nkage mode=1\n",
       "[Option]\nmouse mode=1\ntiko speed=35\nkage mode=2\n", 150, 0, 1},
      {"crlf_and_other_sections", "[Option]\r\ntiko speed=77\r\n[Other]\r\nx=1\r\n",
       "[Option]\r\ntiko speed=35\r\nmouse mode=1\nkage mode=2\n[Other]\r\nx=1\r\n", 77, 0, 0},
      {"mark_only", "", "[Option]\nmouse mode=1\ntiko speed=35\nkage mode=2\n", 20, 0, 0},
      {"a_comment_first", "; mine\n[option]\nkage mode=2\n",
       "; mine\n[option]\nkage mode=2\nmouse mode=1\ntiko speed=35\n", 20, 0, 2},
  };
  for (const MarkedFile& c : cases) {
    SCOPED_TRACE(c.name);
    write(mark + c.text);
    Options m;
    // If the mark were taken as part of the first line, [Option] would not be seen as a header and
    // the first case would load speed 20 instead of 150.
    load_options(m, store_);
    EXPECT_EQ(m.speed, c.speed);
    EXPECT_EQ(m.mouse_mode, c.mouse);
    EXPECT_EQ(m.background_mode, c.background);
    m.speed = 35;
    m.mouse_mode = 1;
    m.background_mode = 2;
    ASSERT_TRUE(save_options(m, store_));
    EXPECT_EQ(read(), mark + c.after_save);
  }
  // A mark that is cut short is not one: the line is not a section header.
  write("\xEF\xBB[Option]\ntiko speed=77\n");
  EXPECT_EQ(get("tiko speed"), "default");
}

// The values of one save are stored together or not at all.
TEST_F(IniStore, OneSaveStoresEveryValueOrNone) {
  write("[Option]\nmouse mode=0\ntiko speed=150\nkage mode=1\n");
  const SettingValue good[] = {{"mouse mode", "1"}, {"tiko speed", "35"}, {"kage mode", "2"}};
  ASSERT_TRUE(store_.save_settings(good));
  EXPECT_EQ(read(), "[Option]\nmouse mode=1\ntiko speed=35\nkage mode=2\n");
  // The refused key stands last, so a store that wrote values one by one would already have put 9
  // and 0 in the file.
  const SettingValue one_bad[] = {{"tiko speed", "9"}, {"kage mode", "0"}, {"bad\nkey", "1"}};
  EXPECT_FALSE(store_.save_settings(one_bad));
  EXPECT_EQ(read(), "[Option]\nmouse mode=1\ntiko speed=35\nkage mode=2\n")
      << "the values before the refused one were stored";
}

TEST_F(IniStore, ALinkToAMissingFileCreatesItInTheFolderTheLinkNames) {
  const fs::path link_folder = dir_ / "linked" / "Mopeton";
  fs::create_directories(link_folder);
  fs::create_directories(dir_ / "real");
  // A relative target counts from the link's own folder, not from the working directory: two steps
  // up from linked/Mopeton is dir_, which gives dir_/real/mine.ini.
  fs::create_symlink("../../real/mine.ini", link_folder / "settings.ini");  // relative
  IniSettingsStore linked(dir_ / "linked");
  ASSERT_TRUE(save_one(linked, "kage mode", "2"));
  EXPECT_TRUE(fs::is_symlink(link_folder / "settings.ini"));
  EXPECT_EQ(linked.get_setting("kage mode", ""), "2");
  EXPECT_TRUE(fs::is_regular_file(dir_ / "real" / "mine.ini"));

  // A link into a folder that does not exist: nothing is created, and the reason names both.
  fs::remove(link_folder / "settings.ini");
  fs::create_symlink(dir_ / "gone" / "mine.ini", link_folder / "settings.ini");
  const SettingValue value[] = {{"kage mode", "1"}};
  const SaveResult result = linked.save_settings(value);
  EXPECT_FALSE(result);
  EXPECT_NE(result.place.find((link_folder / "settings.ini").string()), std::string::npos)
      << result.place;
  EXPECT_NE(result.place.find((dir_ / "gone" / "mine.ini").string()), std::string::npos)
      << result.place;
  EXPECT_NE(result.reason.find("No such file or directory"), std::string::npos) << result.reason;
  // A save creates the application's own folder when needed, but not a folder that a link points
  // into.
  EXPECT_FALSE(fs::exists(dir_ / "gone"));
}

TEST_F(IniStore, AFailedSaveNamesTheFileAndTheReason) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::string reason_part;
  };
  const std::vector<Case> cases{
      {"the_file_is_a_folder", [&] { fs::create_directories(file()); }, "it is a folder"},
      {"the_app_folder_is_a_file", [&] { std::ofstream(dir_ / "Mopeton") << "x"; },
       "cannot create the folder " + (dir_ / "Mopeton").string()},
      {"a_link_loop",
       [&] {
         fs::create_directories(file().parent_path());
         // The link names itself, so following it never ends and the system gives up with the
         // error expected below.
         fs::create_symlink("settings.ini", file());
       },
       "Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with nothing at this path; a folder left by the first would stop the second
    // from putting a plain file there.
    fs::remove_all(dir_ / "Mopeton");
    c.prepare();
    const SaveResult result = save_options(Options{}, store_);
    EXPECT_FALSE(result);
    // rfind with position 0 matches only at the very start: the place must begin with the file's
    // path, and more text may follow it.
    EXPECT_EQ(result.place.rfind(file().string(), 0), 0u) << result.place;
    EXPECT_NE(result.reason.find(c.reason_part), std::string::npos) << result.reason;
  }
}

TEST(ConfigHome, FollowsXdgConfigHomeOnlyWhenAbsolute) {
  const char* saved_xdg = std::getenv("XDG_CONFIG_HOME");
  // Copies the text now, because the setenv calls below may invalidate the pointer from getenv.
  // After that the pointer serves only to tell whether the variable was set.
  const std::string xdg = saved_xdg != nullptr ? saved_xdg : "";
  setenv("HOME", "/home/someone", 1);
  setenv("XDG_CONFIG_HOME", "/etc/xdg-test", 1);
  EXPECT_EQ(config_home(), fs::path("/etc/xdg-test"));
  // The XDG rules require an absolute path here, so a relative one is passed over and the folder
  // under HOME is used, as when the variable is not set.
  setenv("XDG_CONFIG_HOME", "relative/dir", 1);
  EXPECT_EQ(config_home(), fs::path("/home/someone/.config"));
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(config_home(), fs::path("/home/someone/.config"));
  if (saved_xdg != nullptr) setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
}

// With no folder for settings (neither variable names one, nor the user's entry), a save says
// what is wrong with HOME.
TEST(ConfigHome, WithoutAFolderASaveSaysWhatIsWrongWithHome) {
  const char* old = std::getenv("HOME");
  const std::string saved = old != nullptr ? old : "";
  // An empty path stands for having no folder, which leaves the store nowhere to save.
  IniSettingsStore no_folder{fs::path()};
  // A null home means that the variable is removed for that pass, not set to an empty text.
  for (const auto& [home, reason] :
       {std::pair<const char*, const char*>{
            "relative/dir",
            "there is no folder for settings (HOME is not an absolute path: 'relative/dir')"},
        {nullptr, "there is no folder for settings (HOME is not set)"}}) {
    if (home != nullptr) {
      setenv("HOME", home, 1);
    } else {
      unsetenv("HOME");
    }
    // One store serves both passes while HOME changes between them, so the reason must be worked
    // out from HOME at the time of the save, not when the store was built.
    const SaveResult result = save_options(Options{}, no_folder);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.reason, reason);
  }
  if (old != nullptr) setenv("HOME", saved.c_str(), 1);
}

}  // namespace
}  // namespace nagiroo::linux_entry
