// UTF-8 and UTF-16 text at the edge to the wide Windows calls.
#pragma once

#include <string>
#include <string_view>

namespace nagiroo::win32 {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace nagiroo::win32
