// The user's language on Linux: glibc's gettext, chosen by LANGUAGE, LC_ALL, LC_MESSAGES and
// LANG as every program there is.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace nagiroo::posix {

// Takes the language and the character type from the environment (numbers keep the C locale,
// so what is read from the system parses the same in every language), finds the compiled
// catalogues and makes tr() look up there. Every catalogue glibc could read for the user's
// languages is checked first (catalogue_check.h); when one is unsound, or someone other than
// root and the user could change it, the program speaks English. Texts come in the locale's
// character set.
void use_user_language();

// From now on tr() gives UTF-8 whatever the locale's character set, as the dialog's toolkit
// (FLTK) takes it.
void use_utf8_texts();

// The folder of the catalogues for a program at `executable` (as /proc/self/exe names it) run
// by `user`: the locale folder of `build_tree` when the program lies in that build tree, else
// the share/locale beside its bin folder, else /usr/share/locale; the first that is there and
// that only root and `user` can change, with its links followed. nullopt when none is.
std::optional<std::filesystem::path> catalogue_folder(
    const std::filesystem::path& executable, const std::optional<std::filesystem::path>& build_tree,
    uid_t user);

// The language of the catalogue tr() looks up in, as the catalogue's header names it ("ja",
// "de", "pt_BR", "zh_CN"...); empty when there is none and the program speaks English.
std::string catalogue_language();

}  // namespace nagiroo::posix
