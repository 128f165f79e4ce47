/*
 * Moves options between their 16-bit fields and the decimal text a SettingsStore holds. Loading
 * asks the store for a key with the default as fallback text, then parses the answer; saving turns
 * the fields back into text and hands them over in a single call. The in-memory store stands
 * behind the same interface.
 */
#include "program/settings_store.h"

#include <charconv>
#include <string>

#include "program/translation.h"

namespace nagiroo {

std::string MemorySettingsStore::get_setting(std::string_view key, std::string_view default_text) {
  return value(key).value_or(std::string(default_text));
}

SaveResult MemorySettingsStore::save_settings(std::span<const SettingValue> values_to_store) {
  // front() below needs at least one element, so an empty save succeeds even with fail_writes set.
  if (fail_writes && !values_to_store.empty()) {
    return SaveResult::failure(std::string(kSettingsApp) + "/" + std::string(kSettingsSection) +
                                   "/" + std::string(values_to_store.front().key),
                               tr("the value could not be stored"));
  }
  // A key given twice keeps its last value but adds two to writes.
  for (const SettingValue& v : values_to_store) {
    ++writes;
    values[std::string(v.key)] = v.value;
  }
  return {};
}

std::optional<std::string> MemorySettingsStore::value(std::string_view key) const {
  // The map's std::less<> lets find take the string_view without building a std::string.
  const auto found = values.find(key);
  if (found == values.end()) return std::nullopt;
  return found->second;
}

std::optional<std::int16_t> parse_setting_value(std::string_view text) {
  // The sign is set aside only for this check, so "-" alone, "+5" and " 5" are all refused.
  const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  std::int16_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Catches what the digit check lets through: "40000" is all digits but exceeds 32767, so
  // from_chars reports an error.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

namespace {

std::int16_t read_option(SettingsStore& store, const IntegerSetting& setting) {
  const std::string text = store.get_setting(setting.key, std::to_string(setting.default_value));
  // Anything that is not a 16-bit decimal integer is treated as if the key were absent.
  return parse_setting_value(text).value_or(setting.default_value);
}

}  // namespace

void load_options(Options& options, SettingsStore& store) {
  options.mouse_mode = read_option(store, kMouseModeSetting);
  options.speed = read_option(store, kSpeedSetting);
  options.background_mode = read_option(store, kBackgroundModeSetting);
}

std::int16_t load_bear_scale(SettingsStore& store) {
  const std::int16_t scale = read_option(store, kBearScaleSetting);
  return kBearScaleSetting.held_or_default(scale);
}

SaveResult save_options(const Options& options, SettingsStore& store) {
  // bear_scale is left out, so a save does not touch the stored "bear scale".
  const SettingValue values[] = {
      {kMouseModeSetting.key, std::to_string(options.mouse_mode)},
      {kSpeedSetting.key, std::to_string(options.speed)},
      {kBackgroundModeSetting.key, std::to_string(options.background_mode)}};
  return store.save_settings(values);
}

}  // namespace nagiroo
