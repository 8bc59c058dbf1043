// A stand-in for a program the shell starts (the game, the package opener).
// It appends one line to <its own path>.log: its working folder, a tab, its
// arguments; then it ends. The Windows-side tests read that log.
#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  wchar_t module[32768];
  DWORD length = GetModuleFileNameW(nullptr, module, 32768);
  std::wstring log(module, length);
  log += L".log";
  wchar_t folder[32768];
  GetCurrentDirectoryW(32768, folder);
  // The arguments: everything after the program's own name on the command line.
  const wchar_t* line = GetCommandLineW();
  bool quoted = *line == L'"';
  if (quoted) ++line;
  while (*line && (quoted ? *line != L'"' : *line != L' ')) ++line;
  if (*line == L'"') ++line;
  while (*line == L' ') ++line;
  std::wstring entry = std::wstring(folder) + L"\t" + line + L"\n";
  int size = WideCharToMultiByte(CP_UTF8, 0, entry.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, entry.c_str(), -1, utf8.data(), size, nullptr, nullptr);
  utf8.resize(static_cast<std::size_t>(size - 1));
  HANDLE file = CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
  CloseHandle(file);
  return 0;
}
