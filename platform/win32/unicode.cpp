#include "platform/win32/unicode.h"

#include <windows.h>

namespace platform::win32 {

std::wstring Widen(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

std::string Narrow(const wchar_t* utf16, int length) {
  if (length <= 0) return std::string();
  // Plain ASCII, as most names are, is the same in UTF-8: no need to ask the
  // system twice for each of a large folder's names.
  std::string narrow(static_cast<std::size_t>(length), '\0');
  int ascii = 0;
  while (ascii < length && utf16[ascii] < 0x80) {
    narrow[static_cast<std::size_t>(ascii)] = static_cast<char>(utf16[ascii]);
    ++ascii;
  }
  if (ascii == length) return narrow;
  int size = WideCharToMultiByte(CP_UTF8, 0, utf16, length, nullptr, 0, nullptr, nullptr);
  narrow.assign(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16, length, narrow.data(), size, nullptr, nullptr);
  return narrow;
}

std::string Narrow(const std::wstring& utf16) {
  return Narrow(utf16.data(), static_cast<int>(utf16.size()));
}

std::string Narrow(const wchar_t* utf16) { return Narrow(utf16, static_cast<int>(wcslen(utf16))); }

}  // namespace platform::win32
