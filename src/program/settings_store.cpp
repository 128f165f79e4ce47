#include "program/settings_store.h"

#include <charconv>
#include <string>

#include "program/translation.h"

namespace nagiroo {

std::string MemorySettingsStore::get_setting(std::string_view app, std::string_view section,
                                             std::string_view key, std::string_view default_text) {
  const auto found = values.find({std::string(app), std::string(section), std::string(key)});
  return found == values.end() ? std::string(default_text) : found->second;
}

bool MemorySettingsStore::save_setting(std::string_view app, std::string_view section,
                                       std::string_view key, std::string_view value) {
  if (fail_writes) return false;
  ++writes;
  values[{std::string(app), std::string(section), std::string(key)}] = std::string(value);
  return true;
}

std::optional<std::string> MemorySettingsStore::value(std::string_view key) const {
  const auto found =
      values.find({std::string(kSettingsApp), std::string(kSettingsSection), std::string(key)});
  if (found == values.end()) return std::nullopt;
  return found->second;
}

std::optional<std::int16_t> parse_setting_value(std::string_view text) {
  const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  std::int16_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

namespace {

std::int16_t read_option(SettingsStore& store, const IntegerSetting& setting) {
  const std::string text = store.get_setting(kSettingsApp, kSettingsSection, setting.key,
                                             std::to_string(setting.default_value));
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

SaveResult SettingsStore::save_settings(std::string_view app, std::string_view section,
                                        std::span<const SettingValue> values) {
  SaveResult result;
  for (const SettingValue& v : values) {
    if (!save_setting(app, section, v.key, v.value) && result) {
      result = SaveResult::failure(
          std::string(app) + "/" + std::string(section) + "/" + std::string(v.key),
          tr("the value could not be stored"));
    }
  }
  return result;
}

SaveResult save_options(const Options& options, SettingsStore& store) {
  const SettingValue values[] = {
      {kMouseModeSetting.key, std::to_string(options.mouse_mode)},
      {kSpeedSetting.key, std::to_string(options.speed)},
      {kBackgroundModeSetting.key, std::to_string(options.background_mode)}};
  return store.save_settings(kSettingsApp, kSettingsSection, values);
}

}  // namespace nagiroo
