// The command line Windows starts the screen saver with, read once into what the start does.
#pragma once

#include <string>
#include <string_view>

#include "startup/start_request.h"

namespace nagiroo::win32 {

// The argument text of a command line: what follows the program's name and the blanks after
// it, as WinMain's lpCmdLine has it. A program path with blanks that is not in quotes is
// still taken whole when it is `program_path`.
std::wstring argument_text(std::wstring_view command_line, std::wstring_view program_path = {});

// This process's command line as a start request: its argument text read as the switches of a
// Windows screen saver (startup/windows_switches.h).
StartRequest read_start_request();

}  // namespace nagiroo::win32
