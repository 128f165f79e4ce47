// The settings in the page's localStorage, under the key names the native stores use.
#pragma once

#include <string>
#include <string_view>

#include "program/settings_store.h"

namespace nagiroo::web {

class LocalStorageSettings final : public SettingsStore {
 public:
  // Each setting under its own name as the localStorage key ("tiko speed").
  std::string get_setting(std::string_view key, std::string_view default_text) override;
  // One by one, as localStorage has no transactions: a value that cannot be stored (the
  // storage full or refused) is reported, and the values after it are still tried.
  SaveResult save_settings(std::span<const SettingValue> values) override;
};

}  // namespace nagiroo::web
