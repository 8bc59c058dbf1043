#include "platform/win32/win32_file_system.h"

#include <windows.h>

#include <algorithm>

#include "platform/errors.h"
#include "platform/natural_order.h"
#include "platform/win32/handles.h"
#include "platform/win32/unicode.h"

namespace win32 {

bool Win32FileSystem::FolderExists(const std::string& path) const {
  if (path.empty()) return false;
  DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32FileSystem::FileExists(const std::string& path) const {
  if (path.empty()) return false;
  WIN32_FIND_DATAW data;
  UniqueFind find(FindFirstFileW(Widen(path).c_str(), &data));
  if (!find) return false;
  return !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

void Win32FileSystem::SetWorkingFolder(const std::string& path) {
  if (!SetCurrentDirectoryW(Widen(path).c_str())) throw platform::IoError(GetLastError());
}

std::string Win32FileSystem::WorkingFolder() const {
  DWORD size = GetCurrentDirectoryW(0, nullptr);
  std::wstring folder(size, L'\0');
  DWORD length = GetCurrentDirectoryW(size, folder.data());
  folder.resize(length < size ? length : 0);
  return Narrow(folder);
}

bool Win32FileSystem::CreateFolder(const std::string& path) {
  return CreateDirectoryW(Widen(path).c_str(), nullptr) || FolderExists(path);
}

std::string Win32FileSystem::ProgramFolder() const {
  std::wstring module(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()));
    if (length < module.size()) {
      module.resize(length);
      break;
    }
    module.resize(module.size() * 2);
  }
  return Narrow(module.substr(0, module.rfind(L'\\') + 1));
}

std::vector<char> Win32FileSystem::Drives() const {
  std::vector<char> drives;
  DWORD mask = GetLogicalDrives();
  for (int i = 0; i < 26; ++i)
    if (mask & (1u << i)) drives.push_back(static_cast<char>('A' + i));
  return drives;
}

std::vector<std::string> Win32FileSystem::Subfolders(const std::string& folder) const {
  std::wstring pattern = Widen(folder);
  if (!pattern.empty() && pattern.back() != L'\\') pattern += L'\\';
  pattern += L'*';
  std::vector<std::string> names;
  WIN32_FIND_DATAW data;
  // One enumeration, basic information only, large fetches: this is the
  // slow part in a folder of tens of thousands of entries.
  UniqueFind find(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                   FindExSearchLimitToDirectories, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH));
  if (!find) return {};
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) continue;
    if (wcscmp(data.cFileName, L".") == 0 || wcscmp(data.cFileName, L"..") == 0) continue;
    names.push_back(Narrow(data.cFileName));
  } while (FindNextFileW(find.get(), &data));
  // Explorer's order, by one rule for every name.
  std::sort(names.begin(), names.end(), platform::NaturalLess);
  return names;
}

bool Win32FileSystem::RemoveFile(const std::string& path) {
  return DeleteFileW(Widen(path).c_str()) != 0;
}

bool Win32FileSystem::RemoveEmptyFolder(const std::string& path) {
  // RemoveDirectory refuses a folder that still holds anything.
  return RemoveDirectoryW(Widen(path).c_str()) != 0;
}

}  // namespace win32
