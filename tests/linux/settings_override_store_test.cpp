// The settings a hack's command line gives for one run, over the stored ones.
#include <gtest/gtest.h>

#include <vector>

#include "platform/linux/settings_override_store.h"

namespace nagiroo::linux_entry {
namespace {

// Checks a store that lays the settings of one run over another store. Reads, through load_options
// or get_setting, give the override where there is one and otherwise what the underlying store
// answers; saves go on to that store. An override is written as background mode, speed, scale,
// with nullopt for a setting that was not given. MemorySettingsStore holds plain values and counts
// writes, and GroupStore records each save as a group and reports a failure.
TEST(SettingsOverride, ReplacesTheGivenSettingsAndKeepsTheOthersAsStored) {
  MemorySettingsStore stored;
  stored.values[std::string(kMouseModeSetting.key)] = "1";
  stored.values[std::string(kSpeedSetting.key)] = "35";
  stored.values[std::string(kBackgroundModeSetting.key)] = "0";
  stored.values[std::string(kBearScaleSetting.key)] = "3";
  const int writes_before = stored.writes;

  // An override of 0 counts as given: with scale 0 the read gives "0", not the stored "3". An
  // absent one falls through, so {2, nullopt, nullopt} changes the background mode to 2 and leaves
  // 1, 35 and "3".
  struct Case {
    SettingsOverride override;
    std::int16_t mouse_mode, speed, background_mode;
    std::string scale;
  };
  for (const Case& c :
       {Case{{}, 1, 35, 0, "3"}, Case{{2, std::nullopt, std::nullopt}, 1, 35, 2, "3"},
        Case{{std::nullopt, 200, std::nullopt}, 1, 200, 0, "3"},
        Case{{std::nullopt, std::nullopt, 0}, 1, 35, 0, "0"}, Case{{1, 7, 8}, 1, 7, 1, "8"}}) {
    SettingsOverrideStore store(stored, c.override);
    Options m;
    load_options(m, store);
    EXPECT_EQ(m.mouse_mode, c.mouse_mode);
    EXPECT_EQ(m.speed, c.speed);
    EXPECT_EQ(m.background_mode, c.background_mode);
    EXPECT_EQ(store.get_setting(kBearScaleSetting.key, "0"), c.scale);
  }
  EXPECT_EQ(stored.writes, writes_before) << "reading wrote to the store";
}

TEST(SettingsOverride, AKeyTheCommandLineDoesNotSetIsReadAsStored) {
  MemorySettingsStore stored;
  SettingsOverrideStore store(stored, {2, 50, 4});
  // No override exists for the mouse mode, so the empty store below answers with the caller's
  // default.
  EXPECT_EQ(store.get_setting(kMouseModeSetting.key, "0"), "0");
  EXPECT_EQ(store.get_setting("other key", "x"), "x");
}

TEST(SettingsOverride, WritesGoToTheStoredSettings) {
  MemorySettingsStore stored;
  SettingsOverrideStore store(stored, {2, 50, 4});
  const SettingValue speed_90[] = {{kSpeedSetting.key, "90"}};
  EXPECT_TRUE(store.save_settings(speed_90));
  // Looks in the underlying store itself, since a read through the overlay is subject to the
  // override's 50.
  EXPECT_EQ(stored.value(kSpeedSetting.key), "90");
  stored.fail_writes = true;
  const SettingValue speed_91[] = {{kSpeedSetting.key, "91"}};
  EXPECT_FALSE(store.save_settings(speed_91));
}

// A store that keeps each group write as one call, as the settings file does.
class GroupStore final : public SettingsStore {
 public:
  std::string get_setting(std::string_view, std::string_view default_text) override {
    return std::string(default_text);
  }
  SaveResult save_settings(std::span<const SettingValue> values) override {
    // One entry for each call, so the size of groups counts the saves. The values are copied into
    // a vector because a span only refers to the caller's array.
    groups.emplace_back(values.begin(), values.end());
    return SaveResult::failure("/home/u/.config/Mopeton/settings.ini", "Input/output error");
  }
  std::vector<std::vector<SettingValue>> groups;
};

TEST(SettingsOverride, SavingTheOptionsReachesTheStoreAsOneWrite) {
  GroupStore stored;
  SettingsOverrideStore store(stored, {2, 50, 4});
  // The options say speed 35 and the override says 50; the group must carry 35, the value being
  // saved.
  const SaveResult result = save_options({1, 35, 2, 0}, store);
  ASSERT_EQ(stored.groups.size(), 1u);
  ASSERT_EQ(stored.groups[0].size(), 3u);
  EXPECT_EQ(stored.groups[0][1].key, kSpeedSetting.key);
  EXPECT_EQ(stored.groups[0][1].value, "35");
  // The store's own account of a failure comes back as it is.
  EXPECT_FALSE(result);
  EXPECT_EQ(result.place, "/home/u/.config/Mopeton/settings.ini");
  EXPECT_EQ(result.reason, "Input/output error");
}

}  // namespace
}  // namespace nagiroo::linux_entry
