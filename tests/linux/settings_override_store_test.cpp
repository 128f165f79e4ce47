// The settings a hack's command line gives for one run, over the stored ones.
#include <gtest/gtest.h>

#include "platform/linux/settings_override_store.h"

namespace nagiroo::linux_entry {
namespace {

// Each row gives an override, then the mouse mode, speed, background mode and scale expected with
// it. The override's own order is background mode, speed, scale: {1, 7, 8} yields background mode
// 1, speed 7 and scale "8", while mouse mode stays at the stored 1.
TEST(SettingsOverride, ReplacesTheGivenSettingsAndKeepsTheOthersAsStored) {
  MemorySettingsStore stored;
  stored.save_setting(kSettingsApp, kSettingsSection, kKeyMouseMode, "1");
  stored.save_setting(kSettingsApp, kSettingsSection, kKeySpeed, "35");
  stored.save_setting(kSettingsApp, kSettingsSection, kKeyBackgroundMode, "0");
  stored.save_setting(kSettingsApp, kSettingsSection, kKeyBearScale, "3");
  // Taken after the four seeding saves, so that the check at the end counts only writes made while
  // reading.
  const int writes_before = stored.writes;

  struct Case {
    SettingsOverride override;
    std::int16_t mouse_mode, speed, background_mode;
    std::string scale;
  };
  // An absent field falls back to the stored value, but a given 0 is a real override: the fourth
  // row turns the stored scale "3" into "0".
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
    EXPECT_EQ(store.get_setting(kSettingsApp, kSettingsSection, kKeyBearScale, "0"), c.scale);
  }
  EXPECT_EQ(stored.writes, writes_before) << "reading wrote to the store";
}

TEST(SettingsOverride, OnlyTheSaversOwnSectionIsOverridden) {
  MemorySettingsStore stored;
  SettingsOverrideStore store(stored, {2, 50, 4});
  // The stored settings are empty here, so each lookup that no override answers returns the
  // caller's default.
  EXPECT_EQ(store.get_setting("Other", kSettingsSection, kKeyBackgroundMode, "x"), "x");
  EXPECT_EQ(store.get_setting(kSettingsApp, "Elsewhere", kKeySpeed, "y"), "y");
  EXPECT_EQ(store.get_setting(kSettingsApp, kSettingsSection, kKeyMouseMode, "0"), "0");
}

TEST(SettingsOverride, WritesGoToTheStoredSettings) {
  MemorySettingsStore stored;
  SettingsOverrideStore store(stored, {2, 50, 4});
  // The override of 50 does not take part in a save: "90" reaches the stored settings, and a
  // failed write there comes back as false.
  EXPECT_TRUE(store.save_setting(kSettingsApp, kSettingsSection, kKeySpeed, "90"));
  EXPECT_EQ(stored.value(kKeySpeed), "90");
  stored.fail_writes = true;
  EXPECT_FALSE(store.save_setting(kSettingsApp, kSettingsSection, kKeySpeed, "91"));
}

}  // namespace
}  // namespace nagiroo::linux_entry
