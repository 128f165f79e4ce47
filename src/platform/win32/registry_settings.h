// The settings store of Windows: HKEY_CURRENT_USER\Software\<app>\<section>, REG_SZ values.
#pragma once

#include <string>
#include <string_view>

#include "program/settings_store.h"

namespace nagiroo::win32 {

class RegistrySettingsStore final : public SettingsStore {
 public:
  std::string get_setting(std::string_view app, std::string_view section, std::string_view key,
                          std::string_view default_text) override;
  bool save_setting(std::string_view app, std::string_view section, std::string_view key,
                    std::string_view value) override;
};

}  // namespace nagiroo::win32
