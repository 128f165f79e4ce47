/*
 * Maps each setting to one localStorage entry through the page functions, turning a missing entry
 * into the caller's default and failed writes into a SaveResult.
 */
#include "platform/web/local_storage_settings.h"

#include "platform/web/page.h"
#include "program/translation.h"

namespace nagiroo::web {

std::string LocalStorageSettings::get_setting(std::string_view key, std::string_view default_text) {
  return read_local_storage(key).value_or(std::string(default_text));
}

SaveResult LocalStorageSettings::save_settings(std::span<const SettingValue> values) {
  SaveResult result;
  for (const SettingValue& v : values) {
    // The write stands left of `&& result`, so it still runs after a failure, while only the first
    // failure is kept.
    if (!write_local_storage(v.key, v.value) && result) {
      result = SaveResult::failure(std::string(kSettingsApp) + "/" + std::string(kSettingsSection) +
                                       "/" + std::string(v.key),
                                   tr("the value could not be stored"));
    }
  }
  return result;
}

}  // namespace nagiroo::web
