// The XDG autostart entry that starts `nagiroo --idle MINUTES` with the user's session:
// $XDG_CONFIG_HOME/autostart/nagiroo.desktop ($HOME/.config when XDG_CONFIG_HOME is unset,
// empty or relative).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nagiroo::idle_start {

// One argument of an Exec line: as it is when it holds no reserved character, else in double
// quotes with '"', '`', '$' and '\' escaped; '%' doubled either way. Then escaped as a string
// value ('\' written twice). nullopt for a control character, which no Exec line can carry.
std::optional<std::string> exec_argument(std::string_view argument);

// The entry's text: its Exec line runs `binary` (an absolute path) with --idle and `minutes`.
// nullopt when the path cannot stand in an Exec line.
std::optional<std::string> autostart_entry_text(const std::filesystem::path& binary,
                                                std::string_view minutes);

// Where the entry goes, from the two variables; empty with the reason in `problem` when
// neither names an absolute folder.
std::filesystem::path autostart_file(const char* config_home, const char* home,
                                     std::string& problem);

// What an install or a removal did: a line for the user and the exit status.
struct AutostartReport {
  int exit_code = 0;
  std::string message;
};

// Writes the entry for this binary atomically, making the folder when it is missing.
AutostartReport install_autostart(const std::filesystem::path& file,
                                  const std::filesystem::path& binary, std::string_view minutes);
// Removes the entry; not there is no failure.
AutostartReport remove_autostart(const std::filesystem::path& file);

}  // namespace nagiroo::idle_start
