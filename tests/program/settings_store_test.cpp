/*
 * Checks how the three options and the bear scale travel between numeric fields and the decimal
 * texts a settings store keeps. The load tests fill a store, run the loader and compare each field
 * with the stored number or its default, while the save tests write options out and mostly read
 * them back into a fresh Options. Two stores serve them: RecordingStore, defined here, exposes the
 * order and wording of calls, and MemorySettingsStore counts written values and can be told to
 * fail. One table of texts drives both the parser test and the test of loading bad texts, so the
 * two must agree on what counts as a number.
 */
#include "program/settings_store.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nagiroo {
namespace {

// A store that logs every call, with the texts it holds.
class RecordingStore final : public SettingsStore {
 public:
  std::string get_setting(std::string_view key, std::string_view default_text) override {
    // Logged before the lookup, so a test sees the default that was asked for even when the key is
    // held.
    calls.push_back("get " + std::string(key) + " default " + std::string(default_text));
    // Uses find rather than operator[], so reading a missing key does not add it to `held`.
    const auto it = held.find(std::string(key));
    return it == held.end() ? std::string(default_text) : it->second;
  }
  SaveResult save_settings(std::span<const SettingValue> values) override {
    // A whole group becomes one log entry, such as "save a = 1; b = 2;", which lets a test tell
    // one grouped save from several single ones.
    std::string call = "save";
    for (const SettingValue& v : values) {
      call += " " + std::string(v.key) + " = " + v.value + ";";
      held[std::string(v.key)] = v.value;
    }
    calls.push_back(call);
    return {};
  }
  std::map<std::string, std::string> held;
  std::vector<std::string> calls;
};

TEST(LoadOptions, ReadsTheThreeKeysInOrderWithTheirDefaultsAndWritesNothing) {
  RecordingStore store;
  Options m;
  // 9 is none of the defaults, so a field that the load leaves untouched shows up below.
  m.mouse_mode = 9;
  m.speed = 9;
  m.background_mode = 9;
  load_options(m, store);
  EXPECT_EQ(store.calls, (std::vector<std::string>{
                             "get mouse mode default 0",
                             "get tiko speed default 20",
                             "get kage mode default 0",
                         }));
  EXPECT_EQ(m.mouse_mode, 0);
  EXPECT_EQ(m.speed, 20);
  EXPECT_EQ(m.background_mode, 0);
}

TEST(LoadOptions, EachMissingKeyAloneTakesItsDefault) {
  // Each stored value differs from its default, so taking the wrong one of the two cannot pass
  // unnoticed.
  const std::map<std::string, std::string> full = {
      {"mouse mode", "1"}, {"tiko speed", "150"}, {"kage mode", "2"}};
  const std::map<std::string, std::int16_t> defaults = {
      {"mouse mode", 0}, {"tiko speed", 20}, {"kage mode", 0}};
  for (const auto& entry : full) {
    const std::string& missing = entry.first;
    RecordingStore store;
    store.held = full;
    store.held.erase(missing);
    Options m;
    load_options(m, store);
    // With "tiko speed" missing, this expects 1, 20 and 2: the default for the erased key, the
    // stored numbers for the others. Comparing with a std::string compares the characters, not the
    // pointers.
    const auto want = [&](const char* key, std::int16_t stored) {
      return key == missing ? defaults.at(key) : stored;
    };
    EXPECT_EQ(m.mouse_mode, want("mouse mode", 1)) << missing;
    EXPECT_EQ(m.speed, want("tiko speed", 150)) << missing;
    EXPECT_EQ(m.background_mode, want("kage mode", 2)) << missing;
  }
}

TEST(LoadOptions, EmptyMemoryStoreGivesTheDefaults) {
  MemorySettingsStore store;
  Options m;
  load_options(m, store);
  EXPECT_EQ(m.mouse_mode, 0);
  EXPECT_EQ(m.speed, 20);
  EXPECT_EQ(m.background_mode, 0);
  // Loading must not store the defaults it falls back to.
  EXPECT_EQ(store.writes, 0);
  EXPECT_TRUE(store.values.empty());
}

TEST(SaveOptions, WritesDecimalTextsInOrderAndTheyReadBack) {
  RecordingStore store;
  Options m;
  m.speed = 35;
  m.mouse_mode = 1;
  m.background_mode = 2;
  EXPECT_TRUE(save_options(m, store));
  // One write for all three.
  EXPECT_EQ(store.calls, (std::vector<std::string>{
                             "save mouse mode = 1; tiko speed = 35; kage mode = 2;",
                         }));
  Options back;
  load_options(back, store);
  EXPECT_EQ(back.speed, 35);
  EXPECT_EQ(back.mouse_mode, 1);
  EXPECT_EQ(back.background_mode, 2);
}

TEST(SaveOptions, MemoryStoreHoldsTheTextsUnderTheirKeys) {
  MemorySettingsStore store;
  Options m;
  m.speed = 35;
  m.mouse_mode = 1;
  m.background_mode = 2;
  EXPECT_TRUE(save_options(m, store));
  EXPECT_EQ(store.value("tiko speed"), "35");
  EXPECT_EQ(store.value("mouse mode"), "1");
  EXPECT_EQ(store.value("kage mode"), "2");
  // `writes` counts values, not calls: one save of three options gives 3.
  EXPECT_EQ(store.writes, 3);
  EXPECT_EQ(store.values.at("tiko speed"), "35");
}

TEST(SaveOptions, ExtremeAndNegativeValuesRoundTrip) {
  // Both ends of the 16-bit range are included, so neither saving nor loading may clamp an option
  // to a narrower range.
  for (std::int16_t v : {std::int16_t{-32768}, std::int16_t{-1}, std::int16_t{0}, std::int16_t{200},
                         std::int16_t{32767}}) {
    MemorySettingsStore store;
    Options m;
    m.speed = v;
    m.mouse_mode = v;
    m.background_mode = v;
    ASSERT_TRUE(save_options(m, store));
    EXPECT_EQ(store.value("tiko speed"), std::to_string(v));
    Options back;
    load_options(back, store);
    EXPECT_EQ(back.speed, v);
    EXPECT_EQ(back.mouse_mode, v);
    EXPECT_EQ(back.background_mode, v);
  }
}

TEST(SaveOptions, ReportsAFailedWrite) {
  MemorySettingsStore store;
  store.fail_writes = true;
  EXPECT_FALSE(save_options(Options{}, store));
}

// An empty `value` means the text must be refused.
struct TextCase {
  const char* text;
  std::optional<std::int16_t> value;
};

// The limits come in pairs: 32767 and -32768 are accepted, while 32768 and -32769, one step
// further, are refused. Blanks, a plus sign and trailing characters also make a text invalid.
const TextCase kTexts[] = {
    {"0", 0},
    {"20", 20},
    {"1", 1},
    {"2", 2},
    {"-1", -1},
    {"32767", 32767},
    {"-32768", -32768},
    {"200", 200},
    {"", std::nullopt},
    {"abc", std::nullopt},
    {" 12", std::nullopt},
    {"12 ", std::nullopt},
    {"1.5", std::nullopt},
    {"+3", std::nullopt},
    {"40000", std::nullopt},
    {"32768", std::nullopt},
    {"-32769", std::nullopt},
    {"0x10", std::nullopt},
    {"-", std::nullopt},
    {"--1", std::nullopt},
    {"1e3", std::nullopt},
    {"12abc", std::nullopt},
    {"99999999999999999999999", std::nullopt},
    {"-99999999999999999999999", std::nullopt},
    {"\t5", std::nullopt},
    {"5\n", std::nullopt},
};

TEST(SettingValue, OnlyDecimalIntegersInSixteenBitsAreAccepted) {
  for (const TextCase& c : kTexts)
    EXPECT_EQ(parse_setting_value(c.text), c.value) << '"' << c.text << '"';
  // The explicit length keeps the zero byte in the view. The table cannot hold this case, because
  // a plain C string would end after the 7.
  EXPECT_EQ(parse_setting_value(std::string_view("7\0", 2)), std::nullopt);
}

TEST(LoadOptions, AStoredTextThatIsNoSixteenBitIntegerCountsAsAbsent) {
  for (const TextCase& c : kTexts) {
    // Each text is put under each key in turn, with good values under the other two, so one bad
    // entry must not disturb its neighbours.
    for (const char* key : {"mouse mode", "tiko speed", "kage mode"}) {
      RecordingStore store;
      store.held = {{"mouse mode", "1"}, {"tiko speed", "35"}, {"kage mode", "2"}};
      store.held[key] = c.text;
      Options m;
      ASSERT_NO_THROW(load_options(m, store)) << key << " = \"" << c.text << '"';
      const std::string k = key;
      // With "40000" under "tiko speed" the speed falls back to 20; with "200" it is 200. In both
      // cases the other fields keep 1 and 2.
      const auto want = [&](const std::string& which, std::int16_t other, std::int16_t dflt) {
        if (which != k) return other;
        return c.value.value_or(dflt);
      };
      EXPECT_EQ(m.mouse_mode, want("mouse mode", 1, 0)) << key << " = \"" << c.text << '"';
      EXPECT_EQ(m.speed, want("tiko speed", 35, 20)) << key << " = \"" << c.text << '"';
      EXPECT_EQ(m.background_mode, want("kage mode", 2, 0)) << key << " = \"" << c.text << '"';
    }
  }
}

TEST(BearScale, OneToEightIsKeptAndEverythingElseFollowsTheDensity) {
  MemorySettingsStore empty;
  EXPECT_EQ(load_bear_scale(empty), 0) << "missing";
  EXPECT_EQ(empty.writes, 0);
  // Two different reasons lead to 0: "9" and "-1" are valid integers outside 1 to 8, while "two"
  // and "32768" do not parse. Leading zeros are accepted, so "00003" gives 3.
  const std::vector<std::pair<std::string, std::int16_t>> cases = {
      {"0", 0}, {"1", 1},   {"2", 2},  {"8", 8},   {"9", 0},     {"-1", 0},    {"-2", 0},
      {"", 0},  {"two", 0}, {" 2", 0}, {"2.0", 0}, {"32768", 0}, {"00003", 3}, {"-0", 0}};
  for (const auto& [text, scale] : cases) {
    MemorySettingsStore store;
    store.values[std::string(kBearScaleSetting.key)] = text;
    EXPECT_EQ(load_bear_scale(store), scale) << '"' << text << '"';
  }
  // Under its own key, spelled as the stores keep it.
  MemorySettingsStore store;
  // The key is written out here, unlike in the loop, so changing the constant's spelling makes
  // this check fail.
  store.values["bear scale"] = "3";
  EXPECT_EQ(load_bear_scale(store), 3);
}

// The dialog's tests fail a save through this store: a failed group leaves the old values.
TEST(MemoryStore, AGroupIsStoredWholeOrNotAtAll) {
  MemorySettingsStore store;
  // 97 is neither the new value 35 nor the default 20, so the read after the failed save shows
  // that the old text survived.
  store.values["tiko speed"] = "97";
  // One key is new and one already held, so the failure is checked for both adding and replacing.
  const SettingValue group[] = {{"mouse mode", "1"}, {"tiko speed", "35"}};
  store.fail_writes = true;
  const SaveResult failed = store.save_settings(group);
  EXPECT_FALSE(failed);
  // The failure names the first value of the group.
  EXPECT_EQ(failed.place, "Mopeton/Option/mouse mode");
  EXPECT_EQ(store.value("mouse mode"), std::nullopt);
  EXPECT_EQ(store.get_setting("tiko speed", "20"), "97");
  EXPECT_EQ(store.writes, 0);
  // The same store must accept the same group once failing is switched off.
  store.fail_writes = false;
  EXPECT_TRUE(store.save_settings(group));
  EXPECT_EQ(store.get_setting("tiko speed", "20"), "35");
  EXPECT_EQ(store.value("mouse mode"), "1");
  EXPECT_EQ(store.writes, 2);
}

}  // namespace
}  // namespace nagiroo
