/*
 * Cuts the program's name off the raw command line and reads the rest as start switches. The name
 * is first matched against the module's path and, failing that, found by quotes and blanks.
 */
#include "platform/win32/command_line.h"

#include "platform/win32/text.h"
#include "platform/win32/windows_api.h"
#include "startup/windows_switches.h"

namespace nagiroo::win32 {

std::wstring argument_text(std::wstring_view command_line, std::wstring_view program_path) {
  std::size_t i = 0;
  const std::size_t path_length = program_path.size();
  // Case is ignored, and a blank or the end must follow the path. With the path `C:\My Saver.scr`,
  // the line `c:\my saver.scr /s` gives `/s`; the scan below would stop after `c:\my`.
  if (path_length != 0 && command_line.size() >= path_length &&
      CompareStringOrdinal(command_line.data(), static_cast<int>(path_length), program_path.data(),
                           static_cast<int>(path_length), TRUE) == CSTR_EQUAL &&
      (command_line.size() == path_length || command_line[path_length] == L' ' ||
       command_line[path_length] == L'\t')) {
    i = path_length;
    while (i < command_line.size() && (command_line[i] == L' ' || command_line[i] == L'\t')) ++i;
    return std::wstring(command_line.substr(i));
  }
  // The program's name: up to the first blank outside quotes.
  bool quoted = false;
  while (i < command_line.size()) {
    const wchar_t c = command_line[i];
    if (c == L'"') {
      // Quotes only toggle the state, so an unclosed one takes the whole line and leaves no
      // arguments.
      quoted = !quoted;
    } else if (!quoted && (c == L' ' || c == L'\t')) {
      break;
    }
    ++i;
  }
  while (i < command_line.size() && (command_line[i] == L' ' || command_line[i] == L'\t')) ++i;
  return std::wstring(command_line.substr(i));
}

StartRequest read_start_request() {
  wchar_t program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  return read_windows_switches(narrow(argument_text(GetCommandLineW(), program)));
}

}  // namespace nagiroo::win32
