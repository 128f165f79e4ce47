/*
 * Converts text between UTF-8 and UTF-16 and cuts the program's name off a command line. Both
 * converters call the system twice, first to measure and then to fill a string of exactly that
 * length.
 */
#include "platform/win32/text.h"

#include "platform/win32/windows_api.h"

namespace nagiroo::win32 {

std::wstring widen(std::string_view utf8) {
  // The system call reports a size of 0 as an error, so empty text is answered here.
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  // The explicit size means no terminator is looked for or counted.
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), length);
  return out;
}

std::string narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int size = static_cast<int>(utf16.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, out.data(), length, nullptr, nullptr);
  return out;
}

std::wstring argument_text(std::wstring_view command_line, std::wstring_view program_path) {
  std::size_t i = 0;
  const std::size_t path_length = program_path.size();
  // The match ignores case and must end at a blank or the end of the line, so the path C:\a.scr
  // does not match the start of C:\a.scrx.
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
  // Blanks inside quotes do not end the name: "C:\My Files\a.scr" /s leaves /s.
  while (i < command_line.size()) {
    const wchar_t c = command_line[i];
    if (c == L'"') {
      quoted = !quoted;
    } else if (!quoted && (c == L' ' || c == L'\t')) {
      break;
    }
    ++i;
  }
  while (i < command_line.size() && (command_line[i] == L' ' || command_line[i] == L'\t')) ++i;
  return std::wstring(command_line.substr(i));
}

}  // namespace nagiroo::win32
