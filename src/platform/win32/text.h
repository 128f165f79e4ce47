// UTF-8 and UTF-16 text at the edge to the wide Windows calls.
#pragma once

#include <string>
#include <string_view>

namespace nagiroo::win32 {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// The argument text of a command line: what follows the program's name and the blanks after
// it, as WinMain's lpCmdLine has it. A program path with blanks that is not in quotes is
// still taken whole when it is `program_path`.
std::wstring argument_text(std::wstring_view command_line, std::wstring_view program_path = {});

}  // namespace nagiroo::win32
