// The stored options, over a per-user store of the program's settings.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "program/stored_settings.h"

namespace nagiroo {

// Where every store keeps the settings: the application's and the section's name, as a
// registry key, a folder and an INI section spell them.
inline constexpr std::string_view kSettingsApp = "Mopeton";
inline constexpr std::string_view kSettingsSection = "Option";

// The options the program runs with, each stored under the key named beside it.
struct Options {
  // "mouse mode": 0 any movement ends the saver, 1 only a click or a key
  std::int16_t mouse_mode = kMouseModeSetting.default_value;
  std::int16_t speed = kSpeedSetting.default_value;  // "tiko speed": the timer interval, ms
  // "kage mode": what the bear runs over, 0 black, 1 the desktop, 2 the desktop wiped out
  std::int16_t background_mode = kBackgroundModeSetting.default_value;
  std::int16_t bear_scale = kScaleFollowsDensity;  // "bear scale"

  friend bool operator==(const Options&, const Options&) = default;
};

// One key and the text to store under it.
struct SettingValue {
  std::string_view key;
  std::string value;
};

// The outcome of a save: when it failed, the place it could not write (a file or a registry
// key) and why, in words for the user.
struct SaveResult {
  bool saved = true;
  std::string place;
  std::string reason;
  explicit operator bool() const { return saved; }
  static SaveResult failure(std::string place, std::string reason) {
    return {false, std::move(place), std::move(reason)};
  }
};

// The program's settings, kept per user under kSettingsApp and kSettingsSection.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // The stored text of the setting `key`, or `default_text` when it is absent (or the store
  // cannot be read).
  virtual std::string get_setting(std::string_view key, std::string_view default_text) = 0;
  // Stores all of `values` as one change where the store can: afterwards it holds every new
  // value, or, on failure, the old ones.
  virtual SaveResult save_settings(std::span<const SettingValue> values) = 0;
};

// Keeps the values in memory; for tests and tools.
class MemorySettingsStore final : public SettingsStore {
 public:
  std::string get_setting(std::string_view key, std::string_view default_text) override;
  // All or nothing: with fail_writes set it stores none of them.
  SaveResult save_settings(std::span<const SettingValue> values) override;

  std::optional<std::string> value(std::string_view key) const;
  std::map<std::string, std::string, std::less<>> values;
  int writes = 0;  // the values stored, one for each
  bool fail_writes = false;
};

// A decimal integer as the store holds it: optional '-', digits only, within 16 bits.
std::optional<std::int16_t> parse_setting_value(std::string_view text);

// Reads mouse_mode, speed and background_mode, in that order, and leaves bear_scale as it is.
// A stored text that is not such an integer counts as absent: the key takes its default.
void load_options(Options& options, SettingsStore& store);
// The stored "bear scale": 1 to 8 draws the bear that many times larger on every monitor;
// 0, and anything missing, malformed or out of range, follows each monitor's density.
std::int16_t load_bear_scale(SettingsStore& store);
// Writes mouse_mode, speed and background_mode in one save_settings; says where and why when it
// failed.
SaveResult save_options(const Options& options, SettingsStore& store);

}  // namespace nagiroo
