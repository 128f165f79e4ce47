/*
 * Maps each setting to one entry in the page's localStorage. Reading and saving build the key name
 * with the same function, so a saved value is found again under the same app, section and key.
 * Nothing is cached here.
 */
#include "platform/web/local_storage_settings.h"

#include "platform/web/page.h"

namespace nagiroo::web {

std::string local_storage_key(std::string_view app, std::string_view section,
                              std::string_view key) {
  if (app == kSettingsApp && section == kSettingsSection) return std::string(key);
  return std::string(app) + "/" + std::string(section) + "/" + std::string(key);
}

std::string LocalStorageSettings::get_setting(std::string_view app, std::string_view section,
                                              std::string_view key, std::string_view default_text) {
  // The default is used only when the read yields nothing; a stored empty string comes back as an
  // empty string.
  return read_local_storage(local_storage_key(app, section, key))
      .value_or(std::string(default_text));
}

bool LocalStorageSettings::save_setting(std::string_view app, std::string_view section,
                                        std::string_view key, std::string_view value) {
  return write_local_storage(local_storage_key(app, section, key), value);
}

}  // namespace nagiroo::web
