/*
 * Answers a read with the run's override as decimal text, or else from the stored settings.
 */
#include "platform/linux/settings_override_store.h"

namespace nagiroo::linux_entry {

std::string SettingsOverrideStore::get_setting(std::string_view key,
                                               std::string_view default_text) {
  const std::optional<int>& value = key == kBackgroundModeSetting.key ? override_.mode
                                    : key == kSpeedSetting.key        ? override_.speed
                                    : key == kBearScaleSetting.key    ? override_.scale
                                                                      : std::optional<int>{};
  // An override of 0 still counts: the test is whether a value is there, not what it is.
  if (value) return std::to_string(*value);
  return stored_.get_setting(key, default_text);
}

}  // namespace nagiroo::linux_entry
