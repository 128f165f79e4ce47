#include "platform/posix/user_language.h"

#include <libintl.h>

#include <algorithm>
#include <clocale>
#include <string_view>
#include <system_error>

#include "program/translation.h"

namespace nagiroo::posix {
namespace {

constexpr const char* kTextDomain = "nagiroo";

const char* look_up_in_catalogue(const char* english) {
  return dgettext(kTextDomain, english);
}

bool is_folder(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

}  // namespace

std::filesystem::path catalogue_folder(const std::filesystem::path& executable) {
  const std::filesystem::path folder = executable.parent_path();
  // A build tree has its CMakeCache.txt a few folders above the binaries.
  std::filesystem::path up = folder;
  for (int level = 0; level < 5 && !up.empty(); ++level) {
    std::error_code error;
    if (std::filesystem::is_regular_file(up / "CMakeCache.txt", error)) {
      if (is_folder(up / "locale")) return up / "locale";
      break;
    }
    if (up == up.parent_path()) break;
    up = up.parent_path();
  }
  const std::filesystem::path beside = folder.parent_path() / "share" / "locale";
  if (is_folder(beside)) return beside;
  return "/usr/share/locale";
}

std::string catalogue_language() {
  // The empty text looks up the header of the catalogue in use, "" where there is none.
  const std::string_view header = dgettext(kTextDomain, "");
  constexpr std::string_view kField = "Language:";
  for (std::size_t at = 0; at < header.size();) {
    const std::size_t end = std::min(header.find('\n', at), header.size());
    std::string_view line = header.substr(at, end - at);
    at = end + 1;
    if (!line.starts_with(kField)) continue;
    line.remove_prefix(kField.size());
    const std::size_t first = line.find_first_not_of(" \t");
    const std::size_t last = line.find_last_not_of(" \t\r");
    return first == std::string_view::npos ? std::string{}
                                           : std::string(line.substr(first, last - first + 1));
  }
  return {};
}

void use_user_language() {
  std::setlocale(LC_MESSAGES, "");
  std::setlocale(LC_CTYPE, "");
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path folder =
      error ? std::filesystem::path("/usr/share/locale") : catalogue_folder(executable);
  bindtextdomain(kTextDomain, folder.c_str());
  // No codeset bound: gettext converts the texts into the locale's own character set (GB18030,
  // Shift_JIS...), as the terminal shows them.
  use_catalogue(&look_up_in_catalogue);
}

void use_utf8_texts() {
  bind_textdomain_codeset(kTextDomain, "UTF-8");
}

}  // namespace nagiroo::posix
