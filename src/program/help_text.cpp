/*
 * Builds the help lines of one option, padding with blanks to align its description.
 */
#include "program/help_text.h"

namespace nagiroo {

std::string help_entry(std::string_view name, std::string_view description, std::size_t column) {
  std::string text = "  ";
  text += name;
  // With column 20, "  --help" (8 characters) gets 12 blanks; a start of 19 characters gets 2 and
  // overshoots.
  text.append(text.size() + 2 > column ? 2 : column - text.size(), ' ');
  while (!description.empty()) {
    const std::size_t end = description.find('\n');
    text += description.substr(0, end);
    text += '\n';
    if (end == std::string_view::npos) break;
    description.remove_prefix(end + 1);
    if (!description.empty()) text.append(column, ' ');
  }
  if (!text.ends_with('\n')) text += '\n';
  return text;
}

}  // namespace nagiroo
