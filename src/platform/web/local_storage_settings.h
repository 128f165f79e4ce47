// The settings in the page's localStorage, under the key names the native stores use.
#pragma once

#include <string>
#include <string_view>

#include "program/settings_store.h"

namespace nagiroo::web {

// The localStorage key of a setting: the key name itself ("tiko speed") for the program's own
// Mopeton/Option, else "app/section/key".
std::string local_storage_key(std::string_view app, std::string_view section, std::string_view key);

class LocalStorageSettings final : public SettingsStore {
 public:
  std::string get_setting(std::string_view app, std::string_view section, std::string_view key,
                          std::string_view default_text) override;
  bool save_setting(std::string_view app, std::string_view section, std::string_view key,
                    std::string_view value) override;
};

}  // namespace nagiroo::web
