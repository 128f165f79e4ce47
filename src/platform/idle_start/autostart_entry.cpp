/*
 * Builds, places and removes the desktop entry that starts the program with the session. The
 * binary's path and the minutes both pass through the Exec quoting before the entry's text is put
 * together, and nothing is written unless that text could be made. Installing and removing report
 * a failure as exit code 1 with a message.
 */
#include "platform/idle_start/autostart_entry.h"

#include <sys/stat.h>

#include <system_error>

#include "platform/linux_services/plain_file.h"
#include "program/translation.h"

namespace nagiroo::idle_start {
namespace {

// The characters that make an Exec argument need quotes.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there and
// count as less than 0x20.
bool is_control(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f;
}

}  // namespace

std::optional<std::string> exec_argument(std::string_view argument) {
  std::string quoted;
  // An empty argument needs the quotes too, or it would vanish from the line.
  const bool needs_quotes =
      argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
  if (needs_quotes) quoted += '"';
  for (const char c : argument) {
    if (is_control(c)) return std::nullopt;
    if (needs_quotes && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  if (needs_quotes) quoted += '"';
  // The whole line is a string value too, where a backslash stands for itself only doubled.
  std::string value;
  // Runs over the finished first pass, so that the escapes added there are doubled as well: the
  // argument a$b becomes "a\$b" first and "a\\$b" in the end.
  for (const char c : quoted) {
    if (c == '\\') value += '\\';
    value += c;
  }
  return value;
}

std::optional<std::string> autostart_entry_text(const std::filesystem::path& binary,
                                                std::string_view minutes) {
  const auto program = exec_argument(binary.string());
  const auto minutes_argument = exec_argument(minutes);
  if (!binary.is_absolute() || !program || !minutes_argument) return std::nullopt;
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Nagiroo\n"
         "Comment=Starts the Nagiroo screen saver when the session is idle\n"
         "Exec=" +
         *program + " --idle " + *minutes_argument +
         "\n"
         "NoDisplay=true\n"
         "X-GNOME-Autostart-enabled=true\n";
}

std::filesystem::path autostart_file(const char* config_home, const char* home,
                                     std::string& problem) {
  const std::string_view entry = "autostart/nagiroo.desktop";
  // Testing the first character rules out an empty value as well as a relative one. With
  // config_home "conf" and home "/home/u" the result is /home/u/.config/autostart/nagiroo.desktop.
  if (config_home != nullptr && config_home[0] == '/') {
    return std::filesystem::path(config_home) / entry;
  }
  if (home != nullptr && home[0] == '/') {
    return std::filesystem::path(home) / ".config" / entry;
  }
  problem = tr("neither XDG_CONFIG_HOME nor HOME names an absolute folder");
  return {};
}

AutostartReport install_autostart(const std::filesystem::path& file,
                                  const std::filesystem::path& binary, std::string_view minutes) {
  const auto text = autostart_entry_text(binary, minutes);
  if (!text) {
    return {1, fill_in(tr("the program's path '{path}' cannot stand in an autostart entry"),
                       {{"path", binary.string()}})};
  }
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  std::string why;
  const std::filesystem::path target = linux_entry::link_target(file, why);
  // Runs only when both steps before it worked; if both failed, the reason from link_target is the
  // one reported.
  if (why.empty() && !error) why = linux_entry::replace_file(target, *text, 0644);
  if (error && why.empty()) why = error.message();
  if (!why.empty()) {
    return {1, fill_in(tr("cannot write {file}: {reason}"),
                       {{"file", file.string()}, {"reason", why}})};
  }
  return {0, fill_in(tr("wrote {file}: the session starts nagiroo --idle {minutes}"),
                     {{"file", file.string()}, {"minutes", minutes}})};
}

AutostartReport remove_autostart(const std::filesystem::path& file) {
  std::error_code error;
  // A missing file and a failure both give false here, and only `error` tells them apart. A
  // symbolic link is removed itself, not the file it points to.
  if (std::filesystem::remove(file, error)) {
    return {0, fill_in(tr("removed {file}"), {{"file", file.string()}})};
  }
  if (error) {
    return {1, fill_in(tr("cannot remove {file}: {reason}"),
                       {{"file", file.string()}, {"reason", error.message()}})};
  }
  return {0, fill_in(tr("there was no {file}"), {{"file", file.string()}})};
}

}  // namespace nagiroo::idle_start
