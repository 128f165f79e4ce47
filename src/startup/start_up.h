// The start-up procedure and the command line's split into a switch and a host window handle.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nagiroo {

struct Program;
struct SettingsDialog;

enum class StartMode { preview, saver, settings, password, none };

// The first two characters of the argument text after its leading spaces (fewer if less is
// left).
std::string command_switch(std::string_view argument_text);
// The decimal number read from the argument text's 4th character on: blanks in front skipped,
// stops at the first character that cannot continue it, rounded to the nearest (halves to
// even). 0 when there is no number, and 0 when it does not fit 32 bits.
std::int32_t host_window_handle(std::string_view argument_text);
// Exact and case-sensitive: /P /p, /S /s, /C /c or empty, /A /a; anything else is none.
StartMode start_mode(std::string_view command_switch);

// Runs once at start, in every mode: the single-instance guard, load_options, the switch, and
// the set-up of one mode. Returns without waiting; everything after happens in handlers.
void start_up(Program& program, SettingsDialog& dialog);

}  // namespace nagiroo
