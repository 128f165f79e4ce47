// The user's language on Windows: the language the user's interface is set to, matched to the
// string tables nagiroo.scr carries (one per catalogue of po/, made at build time).
#pragma once

#include "platform/win32/windows_api.h"

#include <optional>
#include <span>

namespace nagiroo::win32 {

// Of the `available` languages, the one for a user whose interface is in `user`: the same
// language, else the first of the same primary language (Portuguese of Portugal reads the
// Brazilian table, German of Austria the German one), else none.
std::optional<LANGID> matching_language(LANGID user, std::span<const LANGID> available);

// Chooses the string table for GetUserDefaultUILanguage() and makes tr() look up there; with
// no table that matches, tr() keeps the English.
void use_user_language(HINSTANCE instance);

// The language of the table tr() uses now; none when it gives the English.
std::optional<LANGID> catalogue_language();

}  // namespace nagiroo::win32
