#include "platform/win32/win32_file_system.h"

#include <windows.h>

#include <shlwapi.h>

#include <algorithm>

#include "platform/errors.h"
#include "platform/win32/handles.h"
#include "platform/win32/unicode.h"

namespace win32 {

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Letters, digits and blanks only: the usual folder name.
bool PlainName(const std::wstring& name) {
  for (wchar_t c : name)
    if (!(IsDigit(c) || c == L' ' || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z')))
      return false;
  return true;
}

// Explorer's rule for plain names: case-insensitive, digit runs by value.
int CompareLogicalPlain(const std::wstring& a, const std::wstring& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      while (i + 1 < a.size() && a[i] == L'0' && IsDigit(a[i + 1])) ++i;
      while (j + 1 < b.size() && b[j] == L'0' && IsDigit(b[j + 1])) ++j;
      std::size_t ei = i, ej = j;
      while (ei < a.size() && IsDigit(a[ei])) ++ei;
      while (ej < b.size() && IsDigit(b[ej])) ++ej;
      if (ei - i != ej - j) return ei - i < ej - j ? -1 : 1;
      int digits = a.compare(i, ei - i, b, j, ej - j);
      if (digits) return digits;
      i = ei;
      j = ej;
      continue;
    }
    wchar_t ca = a[i] >= L'a' && a[i] <= L'z' ? a[i] - 32 : a[i];
    wchar_t cb = b[j] >= L'a' && b[j] <= L'z' ? b[j] - 32 : b[j];
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i;
    ++j;
  }
  std::size_t restA = a.size() - i, restB = b.size() - j;
  return restA == restB ? 0 : (restA < restB ? -1 : 1);
}

struct Name {
  std::wstring text;
  bool plain;
};

}  // namespace

bool Win32FileSystem::FolderExists(const std::string& path) const {
  if (path.empty()) return false;
  DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32FileSystem::FileExists(const std::string& path) const {
  if (path.empty()) return false;
  WIN32_FIND_DATAW data;
  UniqueFind find(FindFirstFileW(Widen(path).c_str(), &data));
  if (find.get() == INVALID_HANDLE_VALUE) return false;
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
  std::vector<Name> names;
  WIN32_FIND_DATAW data;
  // One enumeration, basic information only, large fetches: this is the
  // slow part in a folder of tens of thousands of entries.
  UniqueFind find(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                   FindExSearchLimitToDirectories, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH));
  if (find.get() == INVALID_HANDLE_VALUE) return {};
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) continue;
    if (wcscmp(data.cFileName, L".") == 0 || wcscmp(data.cFileName, L"..") == 0) continue;
    std::wstring name(data.cFileName);
    bool plain = PlainName(name);
    names.push_back({std::move(name), plain});
  } while (FindNextFileW(find.get(), &data));
  // Explorer's order. StrCmpLogicalW is slow over tens of thousands of names,
  // so plain names, on which the rule is simple, are compared directly.
  std::sort(names.begin(), names.end(), [](const Name& a, const Name& b) {
    if (a.plain && b.plain) return CompareLogicalPlain(a.text, b.text) < 0;
    return StrCmpLogicalW(a.text.c_str(), b.text.c_str()) < 0;
  });
  std::vector<std::string> result;
  result.reserve(names.size());
  for (const Name& name : names) result.push_back(Narrow(name.text));
  return result;
}

}  // namespace win32
