// The per-user settings store on Linux: an INI file under the XDG config directory,
// ~/.config/Mopeton/settings.ini, with the settings as "key=value" lines in its [Option]. A line
// that starts with '#' or ';' is a comment, and so is the rest of a line from a '#' or ';' that
// follows a blank: "bear scale=2  # doubled" holds 2.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "program/settings_store.h"

namespace nagiroo::linux_entry {

// $XDG_CONFIG_HOME when it is set to an absolute path, otherwise $HOME/.config (or the home
// directory of the user's passwd entry). Empty when neither can be found.
std::filesystem::path config_home();

class IniSettingsStore final : public SettingsStore {
 public:
  // Keeps the file under `directory`; by default config_home().
  IniSettingsStore();
  explicit IniSettingsStore(std::filesystem::path directory);

  // <directory>/Mopeton/settings.ini; nullopt when there is no directory.
  std::optional<std::filesystem::path> file() const;

  std::string get_setting(std::string_view key, std::string_view default_text) override;
  // Rewrites the file once for all the values, through a temporary file beside it and a
  // rename, so a reader sees the old file or the new one, never a part. Every other line, the
  // comment after a replaced value and a leading UTF-8 byte order mark are kept. A value that
  // would not read back as itself (blanks around it, a comment in it) is refused. A symbolic link
  // is written through (a missing target is created in its folder). Temporary files that an
  // earlier, killed save left beside the file are removed first.
  SaveResult save_settings(std::span<const SettingValue> values) override;

 private:
  std::filesystem::path directory_;
};

// The INI text operations, on the file's whole text. A leading UTF-8 byte order mark is not
// part of the first line; ini_with_value keeps it.
std::optional<std::string> ini_lookup(std::string_view text, std::string_view section,
                                      std::string_view key);
std::string ini_with_value(std::string_view text, std::string_view section, std::string_view key,
                           std::string_view value);

}  // namespace nagiroo::linux_entry
