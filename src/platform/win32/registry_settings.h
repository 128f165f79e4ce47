// The settings store of Windows: HKEY_CURRENT_USER\Software\Mopeton\Option, REG_SZ values.
#pragma once

#include <string>
#include <string_view>

#include "program/settings_store.h"

namespace nagiroo::win32 {

class RegistrySettingsStore final : public SettingsStore {
 public:
  std::string get_setting(std::string_view key, std::string_view default_text) override;
  // All values in one registry transaction where Windows offers them (Vista and later, through
  // ktmw32.dll): a failure or a kill part-way leaves the old values. Without transactions the
  // values are written one by one, and one that fails puts back those already written.
  SaveResult save_settings(std::span<const SettingValue> values) override;
};

}  // namespace nagiroo::win32
