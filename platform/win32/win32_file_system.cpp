#include "platform/win32/win32_file_system.h"

#include <windows.h>

#include <algorithm>

#include "base/natural_order.h"
#include "platform/errors.h"
#include "platform/win32/handles.h"
#include "platform/win32/unicode.h"
#include "platform/win32/win32_shell.h"

namespace platform::win32 {

bool Win32FileSystem::FolderExists(const std::string& path) const {
  if (path.empty()) return false;
  DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32FileSystem::FileExists(const std::string& path) const {
  if (path.empty()) return false;
  // The attributes answer at once (a commit asks for each of tens of
  // thousands of names several times); a name they cannot answer for (a
  // file the system holds open, a pattern) is looked for in its folder.
  std::wstring wide = Widen(path);
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
  WIN32_FIND_DATAW data;
  UniqueFind find(FindFirstFileW(wide.c_str(), &data));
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

std::string Win32FileSystem::ProgramPath() const {
  std::wstring module(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()));
    if (length < module.size()) {
      module.resize(length);
      break;
    }
    module.resize(module.size() * 2);
  }
  return Narrow(module);
}

std::string Win32FileSystem::ProgramFolder() const {
  std::string path = ProgramPath();
  return path.substr(0, path.rfind('\\') + 1);
}

std::string Win32FileSystem::TempFolder() const {
  wchar_t folder[MAX_PATH + 2] = L"";
  DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  return length && length <= MAX_PATH ? Narrow(folder) : std::string();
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
  base::SortNatural(names);
  return names;
}

bool Win32FileSystem::RemoveFile(const std::string& path) {
  return DeleteFileW(Widen(path).c_str()) != 0;
}

bool Win32FileSystem::RemoveEmptyFolder(const std::string& path) {
  // RemoveDirectory refuses a folder that still holds anything.
  return RemoveDirectoryW(Widen(path).c_str()) != 0;
}

bool Win32FileSystem::DeleteAtRestart(const std::string& path, std::string& why) {
  if (MoveFileExW(Widen(path).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return true;
  why = platform::IoErrorText(GetLastError());
  return false;
}

}  // namespace platform::win32

namespace platform::win32 {

namespace {

class Win32InputFile : public base::InputFile {
 public:
  Win32InputFile(UniqueFile file, std::uint64_t size) : file_(std::move(file)), size_(size) {}
  std::uint64_t Size() const override { return size_; }
  bool ReadAt(std::uint64_t offset, void* data, std::size_t size) override {
    if (offset > size_ || size > size_ - offset) return false;
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
      OVERLAPPED at{};
      at.Offset = static_cast<DWORD>(offset);
      at.OffsetHigh = static_cast<DWORD>(offset >> 32);
      DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30)), read = 0;
      if (!ReadFile(file_.get(), bytes, chunk, &read, &at) || read == 0) return false;
      bytes += read;
      offset += read;
      size -= read;
    }
    return true;
  }

 private:
  UniqueFile file_;
  std::uint64_t size_;
};

// A large file's flush at its end would wait for every byte at once: every
// kWriteBehind bytes a thread of its own starts putting what is written so
// far on the disk while the copy goes on, so that the last flush finds
// little left. (Wine leaves it all in the cache until then; Windows' own
// write-behind does the same work anyway.) Small files never start it.
constexpr std::uint64_t kWriteBehind = 32u << 20;

class Win32OutputFile : public platform::OutputFile {
 public:
  explicit Win32OutputFile(UniqueFile file) : file_(std::move(file)) {}
  ~Win32OutputFile() override { StopWriteBehind(); }
  bool Write(const void* data, std::size_t size, std::string& why) override {
    auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
      DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30)), written = 0;
      if (!WriteFile(file_.get(), bytes, chunk, &written, nullptr) || written == 0) {
        why = SystemErrorText(GetLastError());
        return false;
      }
      bytes += written;
      size -= written;
      unflushed_ += written;
    }
    if (unflushed_ >= kWriteBehind) {
      unflushed_ = 0;
      WriteBehind();
    }
    return true;
  }
  bool Flush(std::string& why) override {
    // The last flush is this thread's own, after every byte is written.
    StopWriteBehind();
    if (FlushFileBuffers(file_.get())) return true;
    why = SystemErrorText(GetLastError());
    return false;
  }
  bool Finish(std::string& why) override {
    StopWriteBehind();
    // Closing reports a write the system deferred and could not make.
    HANDLE file = file_.release();
    if (CloseHandle(file)) return true;
    why = SystemErrorText(GetLastError());
    return false;
  }

 private:
  static DWORD WINAPI Run(void* self) {
    auto* out = static_cast<Win32OutputFile*>(self);
    // Each signal one flush of what is written by then; its failure is the
    // last flush's to report.
    while (WaitForSingleObject(out->wake_.get(), INFINITE) == WAIT_OBJECT_0 && !out->stop_)
      FlushFileBuffers(out->file_.get());
    return 0;
  }
  void WriteBehind() {
    if (!thread_) {
      wake_.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
      if (!wake_) return;
      thread_.reset(
          CreateThread(nullptr, 64u << 10, Run, this, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
      if (!thread_) return;
    }
    SetEvent(wake_.get());
  }
  void StopWriteBehind() {
    if (!thread_) return;
    stop_ = true;
    SetEvent(wake_.get());
    WaitForSingleObject(thread_.get(), INFINITE);
    thread_.reset();
    stop_ = false;
  }

  UniqueFile file_;
  std::uint64_t unflushed_ = 0;
  UniqueKernelHandle wake_, thread_;
  volatile LONG stop_ = 0;
};

}  // namespace

std::unique_ptr<base::InputFile> Win32FileSystem::OpenForReading(const std::string& path,
                                                                 std::string& why) {
  UniqueFile file(CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  LARGE_INTEGER size{};
  if (!file || !GetFileSizeEx(file.get(), &size)) {
    why = SystemErrorText(GetLastError());
    return nullptr;
  }
  return std::make_unique<Win32InputFile>(std::move(file),
                                          static_cast<std::uint64_t>(size.QuadPart));
}

std::unique_ptr<platform::OutputFile> Win32FileSystem::CreateNewFile(const std::string& path,
                                                                     std::string& why) {
  UniqueFile file(CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    why = SystemErrorText(GetLastError());
    return nullptr;
  }
  return std::make_unique<Win32OutputFile>(std::move(file));
}

bool Win32FileSystem::RenameFile(const std::string& from, const std::string& to, std::string& why) {
  if (MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), MOVEFILE_WRITE_THROUGH)) return true;
  why = SystemErrorText(GetLastError());
  return false;
}

}  // namespace platform::win32

namespace platform::win32 {

bool Win32FileSystem::IsLink(const std::string& path) const {
  // The path's own attributes: a link is not followed for them.
  DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::optional<std::uint32_t> Win32FileSystem::Attributes(const std::string& path) const {
  DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return std::nullopt;
  return attributes;
}

bool Win32FileSystem::SetAttributes(const std::string& path, std::uint32_t attributes,
                                    std::string& why) {
  // Only those a program may set; "normal" stands for none.
  const DWORD settable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                         FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                         FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_TEMPORARY;
  DWORD wanted = attributes & settable;
  if (SetFileAttributesW(Widen(path).c_str(), wanted ? wanted : FILE_ATTRIBUTE_NORMAL)) return true;
  why = SystemErrorText(GetLastError());
  return false;
}

namespace {

class FileChangeLock : public platform::ChangeLock {
 public:
  explicit FileChangeLock(UniqueFile file) : file_(std::move(file)) {}

 private:
  UniqueFile file_;  // closing it deletes it
};

}  // namespace

std::unique_ptr<platform::ChangeLock> Win32FileSystem::LockChanges(const std::string& lockFile,
                                                                   int waitMs) {
  const std::wstring path = Widen(lockFile);
  const ULONGLONG start = GetTickCount64();
  const ULONGLONG deadline = start + static_cast<ULONGLONG>(waitMs < 0 ? 0 : waitMs);
  for (;;) {
    // No sharing: a second opener is refused while this handle lives. A link
    // planted at the name is not followed: the link itself is what goes.
    UniqueFile file(CreateFileW(
        path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
        FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (file) return std::make_unique<FileChangeLock>(std::move(file));
    DWORD error = GetLastError();
    // In use: another holder. Access denied: its file is on its way out
    // (deleted on close), unless it lasts: then the folder refuses us.
    bool held = error == ERROR_SHARING_VIOLATION, leaving = error == ERROR_ACCESS_DENIED;
    // A file on its way out goes in moments: worth a short wait even when
    // none was asked for.
    ULONGLONG now = GetTickCount64();
    if ((!held && !leaving) || (now >= deadline && !(leaving && now < start + 500))) {
      if (held) return nullptr;
      throw platform::IoError(error);
    }
    Sleep(50);
  }
}

}  // namespace platform::win32
