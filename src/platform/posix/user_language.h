// The user's language on Linux: glibc's gettext, chosen by LANGUAGE, LC_ALL, LC_MESSAGES and
// LANG as every program there is.
#pragma once

#include <filesystem>
#include <string>

namespace nagiroo::posix {

// Takes the language and the character type from the environment (numbers keep the C locale,
// so what is read from the system parses the same in every language), finds the compiled
// catalogues and makes tr() look up there. Texts come in the locale's character set.
void use_user_language();

// From now on tr() gives UTF-8 whatever the locale's character set, as the dialog's toolkit
// (FLTK) takes it.
void use_utf8_texts();

// Where the catalogues are for a program at `executable`: the build tree's locale folder when
// it runs from a build tree, else the share/locale beside its bin folder, else
// /usr/share/locale.
std::filesystem::path catalogue_folder(const std::filesystem::path& executable);

// The language of the catalogue tr() looks up in, as the catalogue's header names it ("ja",
// "de", "pt_BR", "zh_CN"...); empty when there is none and the program speaks English.
std::string catalogue_language();

}  // namespace nagiroo::posix
