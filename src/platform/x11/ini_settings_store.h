// The per-user settings store on Linux: one INI file per application under the XDG config
// directory, e.g. ~/.config/Mopeton/settings.ini, with sections and "key=value" lines.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "program/settings_store.h"

namespace nagiroo::x11 {

// $XDG_CONFIG_HOME when it is set to an absolute path, otherwise $HOME/.config (or the home
// directory of the user's passwd entry). Empty when neither can be found.
std::filesystem::path config_home();

class IniSettingsStore final : public SettingsStore {
 public:
  // Keeps each application's file under `directory`; by default config_home().
  IniSettingsStore();
  explicit IniSettingsStore(std::filesystem::path directory);

  // <directory>/<app>/settings.ini; nullopt for a name that is not a plain file name.
  std::optional<std::filesystem::path> file_for(std::string_view app) const;

  std::string get_setting(std::string_view app, std::string_view section, std::string_view key,
                          std::string_view default_text) override;
  // Rewrites the file through a temporary file in the same directory and a rename, so a
  // reader sees the old file or the new one, never a part. Every other line is kept.
  bool save_setting(std::string_view app, std::string_view section, std::string_view key,
                    std::string_view value) override;

 private:
  std::filesystem::path directory_;
};

// The INI text operations, on the file's whole text.
std::optional<std::string> ini_lookup(std::string_view text, std::string_view section,
                                      std::string_view key);
std::string ini_with_value(std::string_view text, std::string_view section, std::string_view key,
                           std::string_view value);

}  // namespace nagiroo::x11
