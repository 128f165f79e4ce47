#include "platform/posix/user_language.h"

#include <libintl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "platform/posix/catalogue_check.h"
#include "program/translation.h"

namespace nagiroo::posix {
namespace {

constexpr const char* kTextDomain = "nagiroo";

// Whether tr() looks up in a catalogue; until then nothing asks glibc, which would read
// /usr/share/locale unchecked.
bool catalogue_in_use = false;

const char* look_up_in_catalogue(const char* english) {
  return dgettext(kTextDomain, english);
}

// The build tree this program was built in, whose locale folder it reads when it runs from
// there; a release's programs are only ever installed and know none.
std::optional<std::filesystem::path> own_build_tree() {
#ifdef NAGIROO_BUILD_TREE
  return std::filesystem::path(NAGIROO_BUILD_TREE);
#else
  return std::nullopt;
#endif
}

bool lies_in(const std::filesystem::path& path, const std::filesystem::path& folder) {
  std::error_code error;
  const std::filesystem::path real_folder = std::filesystem::weakly_canonical(folder, error);
  if (error || real_folder.empty()) return false;
  const auto [folder_end, path_at] = std::ranges::mismatch(real_folder, path);
  return folder_end == real_folder.end() && path_at != path.end();
}

}  // namespace

std::optional<std::filesystem::path> catalogue_folder(
    const std::filesystem::path& executable, const std::optional<std::filesystem::path>& build_tree,
    uid_t user) {
  std::vector<std::filesystem::path> choices;
  if (!executable.empty()) {
    if (build_tree && lies_in(executable, *build_tree)) choices.push_back(*build_tree / "locale");
    choices.push_back(executable.parent_path().parent_path() / "share" / "locale");
  }
  choices.emplace_back("/usr/share/locale");
  for (const std::filesystem::path& choice : choices) {
    const TrustedPath folder = trusted_path(choice, PathEnd::folder, user);
    if (folder.trust == PathTrust::trusted) return folder.resolved;
  }
  return std::nullopt;
}

std::string catalogue_language() {
  if (!catalogue_in_use) return {};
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
  const uid_t user = geteuid();
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::optional<std::filesystem::path> folder =
      catalogue_folder(error ? std::filesystem::path() : executable, own_build_tree(), user);
  if (!folder) return;
  // Every catalogue glibc may read for the user's languages, before it reads any: one it
  // could not read safely, or that someone else could change, means English.
  const char* messages_locale = std::setlocale(LC_MESSAGES, nullptr);
  const std::string languages = messages_languages(
      messages_locale != nullptr ? messages_locale : "C", std::getenv("LANGUAGE"));
  for (const std::string& name : catalogue_locale_names(languages, locale_aliases())) {
    if (catalogue_file_fault(catalogue_file(*folder, name), user)) return;
  }
  bindtextdomain(kTextDomain, folder->c_str());
  // No codeset bound: gettext converts the texts into the locale's own character set (GB18030,
  // Shift_JIS...), as the terminal shows them.
  use_catalogue(&look_up_in_catalogue);
  catalogue_in_use = true;
}

void use_utf8_texts() {
  bind_textdomain_codeset(kTextDomain, "UTF-8");
}

}  // namespace nagiroo::posix
