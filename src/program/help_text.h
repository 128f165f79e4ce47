// The lines of a --help text: an option's name and, beside it, what it does in the user's
// language.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nagiroo {

// Two spaces, `name`, blanks up to `column` (at least two), then `description`; each further
// line of `description` starts at `column` too. Ends in a newline. The names stay as they are
// written; only the descriptions come from the catalogue, so no translation can change a switch.
std::string help_entry(std::string_view name, std::string_view description, std::size_t column);

}  // namespace nagiroo
