// Every word a user reads goes through here: the English text is the key, and the front end
// installs the user's language's catalogue at start-up. Without one, tr() gives the English.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace nagiroo {

// Marks an English text for the catalogues where it is only stored (a table); tr() it when
// it is shown.
constexpr const char* tr_noop(const char* english) {
  return english;
}

// The text of `english` in the user's language, or `english` itself where the catalogue has
// none. The result lives as long as the program.
const char* tr(const char* english);

// Looks an English text up in one language's catalogue; null or `english` itself where it has
// no translation.
using CatalogueLookup = const char* (*)(const char* english);

// Makes tr() use `lookup` from now on; null goes back to English.
void use_catalogue(CatalogueLookup lookup);

// A value for a `{name}` in a translated text.
struct TextValue {
  std::string_view name;
  std::string_view value;
};

// `text` with each `{name}` replaced by its value. A translator can reorder the names; a
// brace that names no value stays as it is.
std::string fill_in(std::string_view text, std::initializer_list<TextValue> values);

}  // namespace nagiroo
