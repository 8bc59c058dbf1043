#include "platform/win32/file_log.h"

#include "platform/win32/unicode.h"

namespace win32 {

FileLog::FileLog(const std::string& path)
    : file_(CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr)) {}

void FileLog::Write(const std::string& line) {
  if (!ok()) return;
  SYSTEMTIME now;
  GetLocalTime(&now);
  char stamp[16];
  auto two = [](char* at, int value) {
    at[0] = static_cast<char>('0' + value / 10 % 10);
    at[1] = static_cast<char>('0' + value % 10);
  };
  two(stamp, now.wHour);
  stamp[2] = ':';
  two(stamp + 3, now.wMinute);
  stamp[5] = ':';
  two(stamp + 6, now.wSecond);
  stamp[8] = ' ';
  std::string text = std::string(stamp, 9) + line + "\r\n";
  DWORD written = 0;
  WriteFile(file_.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace win32
