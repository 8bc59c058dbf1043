#pragma once
// UTF-8 in the logic, UTF-16 at the Win32 edge.
#include <string>

namespace platform::win32 {

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& utf16);
std::string Narrow(const wchar_t* utf16, int length);
// A NUL-terminated text, such as a name the system filled in.
std::string Narrow(const wchar_t* utf16);

}  // namespace platform::win32
