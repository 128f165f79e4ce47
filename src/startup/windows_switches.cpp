/*
 * Turns a screen saver's argument text into a StartRequest: the two characters of the switch
 * choose the mode, and the number behind them, read separately from a fixed position, gives the
 * host window.
 */
#include "startup/windows_switches.h"

#include <cmath>
#include <limits>
#include <string>

namespace nagiroo {
namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The first two characters after the leading spaces (fewer if less is left).
std::string_view switch_of(std::string_view argument_text) {
  const std::size_t first = argument_text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return argument_text.substr(first, 2);
}

// Compares the two characters whole, so "/save" starts the saver, while "/" or "-s" gives none.
StartMode mode_of(std::string_view sw) {
  if (sw == "/P" || sw == "/p") return StartMode::preview;
  if (sw == "/S" || sw == "/s") return StartMode::saver;
  if (sw == "/C" || sw == "/c" || sw.empty()) return StartMode::settings;
  if (sw == "/A" || sw == "/a") return StartMode::password;
  return StartMode::none;
}

std::int32_t host_window_handle(std::string_view argument_text) {
  // The number starts at index 3, past the switch and one separator: both "/p 1234" and "/p:1234"
  // give 1234.
  if (argument_text.size() < 4) return 0;
  const std::string_view text = argument_text.substr(3);
  std::size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  // A double lets a long run of digits grow without integer overflow; the range test below then
  // turns it into 0.
  double value = 0;
  bool any_digit = false;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    any_digit = true;
  }
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    for (++i; i < text.size() && is_digit(text[i]); ++i) {
      value += (text[i] - '0') * scale;
      scale /= 10;
      any_digit = true;
    }
  }
  // A sign or a point alone is no number.
  if (!any_digit) return 0;
  if (negative) value = -value;
  // In the default rounding mode halves go to the even side: 2.5 becomes 2 and 3.5 becomes 4.
  const double rounded = std::nearbyint(value);
  // A number too large for a window handle names no window.
  if (!(rounded >= std::numeric_limits<std::int32_t>::min() &&
        rounded <= std::numeric_limits<std::int32_t>::max())) {
    return 0;
  }
  return static_cast<std::int32_t>(rounded);
}

}  // namespace

StartRequest read_windows_switches(std::string_view argument_text) {
  StartRequest request;
  request.mode = mode_of(switch_of(argument_text));
  request.host_window = {host_window_handle(argument_text)};
  return request;
}

}  // namespace nagiroo
