// The switches of a Windows screen saver's argument text: /s, /p HWND, /c[:HWND], /a HWND.
#pragma once

#include <string_view>

#include "startup/start_request.h"

namespace nagiroo {

// The mode: the first two characters after the leading spaces, exact and case-sensitive:
// /P /p, /S /s, /C /c or nothing, /A /a; anything else is none. The host window: the decimal
// number read from the text's 4th character on, blanks in front skipped, stopping at the first
// character that cannot continue it, rounded to the nearest (halves to even); 0 when there is
// no number or it does not fit 32 bits.
StartRequest read_windows_switches(std::string_view argument_text);

}  // namespace nagiroo
