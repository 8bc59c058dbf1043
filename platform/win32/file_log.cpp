/*
 * Keeps one file open for the life of the log and appends each line to it, stamped with local
 * time. Other programs may read the file meanwhile, but not write to it.
 */
#include "platform/win32/file_log.h"

#include "platform/win32/unicode.h"

namespace platform::win32 {

FileLog::FileLog(const std::string& path)
    : file_(CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr)) {}

void FileLog::Write(const std::string& line) {
  if (!ok()) return;
  SYSTEMTIME now;
  GetLocalTime(&now);
  // 2026-12-14 18:31:05: a log kept beside others still tells its day.
  char stamp[20];
  // Fills from the right and pads with zeros: month 7 in two places gives "07".
  auto digits = [](char* at, int count, int value) {
    for (int i = count - 1; i >= 0; --i, value /= 10) at[i] = static_cast<char>('0' + value % 10);
  };
  digits(stamp, 4, now.wYear);
  stamp[4] = '-';
  digits(stamp + 5, 2, now.wMonth);
  stamp[7] = '-';
  digits(stamp + 8, 2, now.wDay);
  stamp[10] = ' ';
  digits(stamp + 11, 2, now.wHour);
  stamp[13] = ':';
  digits(stamp + 14, 2, now.wMinute);
  stamp[16] = ':';
  digits(stamp + 17, 2, now.wSecond);
  // The stamp has no terminating null, so its 19 characters are counted out.
  std::string text = std::string(stamp, 19) + " " + line + "\r\n";
  DWORD written = 0;
  WriteFile(file_.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace platform::win32
