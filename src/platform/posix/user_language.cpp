#include "platform/posix/user_language.h"

#include <libintl.h>

#include <clocale>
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

void use_user_language() {
  std::setlocale(LC_MESSAGES, "");
  std::setlocale(LC_CTYPE, "");
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path folder =
      error ? std::filesystem::path("/usr/share/locale") : catalogue_folder(executable);
  bindtextdomain(kTextDomain, folder.c_str());
  // The dialog and the terminal both get UTF-8, whatever the locale's own character set.
  bind_textdomain_codeset(kTextDomain, "UTF-8");
  use_catalogue(&look_up_in_catalogue);
}

}  // namespace nagiroo::posix
