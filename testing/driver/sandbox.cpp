#include "testing/driver/sandbox.h"

#include <shlobj.h>

#include <atomic>
#include <cstdio>
#include <sstream>

#include "platform/win32/handles.h"
#include "platform/win32/unicode.h"

namespace driver {

using platform::win32::Narrow;
using platform::win32::Widen;

std::string TestProgramFolder() {
  wchar_t module[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::wstring path(module, length);
  return Narrow(path.substr(0, path.rfind(L'\\')));
}

// The ".." parts stay in the path for Windows to resolve: from C:\b\testing\driver this leads to
// C:\b\app.
std::string WizardExe() { return TestProgramFolder() + "\\..\\..\\app\\InstallOstvane.exe"; }
std::string RecorderExe() { return TestProgramFolder() + "\\recorder.exe"; }

TempFolder::TempFolder(const std::string& name) {
  // The process id keeps test programs apart and the counter keeps folders within one apart, as in
  // "name-412-0" and "name-412-1".
  static std::atomic<int> counter{0};
  path_ = "C:\\ostvane-tests\\" + name + "-" + std::to_string(GetCurrentProcessId()) + "-" +
          std::to_string(counter++);
  // Process ids are reused, so a folder left by an earlier run may bear the same name. It is
  // cleared for the test to start empty.
  RemoveTree(path_);
  MakeFolders(path_);
}

TempFolder::~TempFolder() { RemoveTree(path_); }

// Creates each level in turn, as CreateDirectoryW makes only the last one. Starting at 3 skips the
// drive, so the path must be of the form C:\...; for C:\a\b it creates C:\a at 4 and C:\a\b at 6.
// A level that already exists just makes its call fail, which is ignored.
void MakeFolders(const std::string& path) {
  std::wstring wide = Widen(path);
  for (std::size_t i = 3; i <= wide.size(); ++i)
    if (i == wide.size() || wide[i] == L'\\') CreateDirectoryW(wide.substr(0, i).c_str(), nullptr);
}

void WriteTextFile(const std::string& path, const std::string& text) {
  // CREATE_ALWAYS empties an existing file, so nothing of the old text remains. The bytes go out
  // unchanged, with no line-end conversion.
  platform::win32::UniqueFile file(CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  DWORD written = 0;
  WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

std::string ReadTextFile(const std::string& path) {
  // Sharing for writing lets a log be read while another process still has it open to append.
  platform::win32::UniqueFile file(CreateFileW(Widen(path).c_str(), GENERIC_READ,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::string();
  std::string text;
  char buffer[4096];
  DWORD read = 0;
  // At the end of the file ReadFile succeeds with 0 bytes, so the count has to be tested as well
  // as the result.
  while (ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read)
    text.append(buffer, read);
  return text;
}

bool FileExists(const std::string& path) {
  DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path) {
  DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void CopyTo(const std::string& from, const std::string& to) {
  // FALSE lets the copy replace a file already there.
  CopyFileW(Widen(from).c_str(), Widen(to).c_str(), FALSE);
}

void RemoveTree(const std::string& path) {
  std::wstring wide = Widen(path);
  WIN32_FIND_DATAW data;
  platform::win32::UniqueFind find(FindFirstFileW((wide + L"\\*").c_str(), &data));
  if (find) {
    do {
      std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring child = wide + L"\\" + name;
      // A read-only file cannot be deleted, so the attributes are reset first. The folder test
      // below uses the attributes found by the listing, which this call does not change.
      SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(Narrow(child));
      else
        DeleteFileW(child.c_str());
    } while (FindNextFileW(find.get(), &data));
    find.reset();  // the folder cannot go while it is being listed
  }
  SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
  RemoveDirectoryW(wide.c_str());
}

// Creates the key and any missing parents. An empty name stands for the key's default value, which
// the API takes as null.
void SetValue(HKEY root, const std::string& key, const std::string& name, DWORD type,
              const void* data, DWORD bytes, REGSAM view) {
  platform::win32::UniqueKey handle;
  RegCreateKeyExW(root, Widen(key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr,
                  handle.put(), nullptr);
  RegSetValueExW(handle.get(), name.empty() ? nullptr : Widen(name).c_str(), 0, type,
                 static_cast<const BYTE*>(data), bytes);
}

void SetString(HKEY root, const std::string& key, const std::string& name, const std::string& value,
               REGSAM view, DWORD type) {
  std::wstring wide = Widen(value);
  // The size is in bytes and counts the terminating null, as string values require: "abc" is
  // stored as 8 bytes.
  SetValue(root, key, name, type, wide.c_str(),
           static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)), view);
}

std::optional<std::string> GetString(HKEY root, const std::string& key, const std::string& name,
                                     REGSAM view) {
  platform::win32::UniqueKey handle;
  if (RegOpenKeyExW(root, Widen(key).c_str(), 0, KEY_READ | view, handle.put()) != ERROR_SUCCESS)
    return std::nullopt;
  wchar_t buffer[4096] = L"";
  // One character of the zeroed buffer is held back, so text stored without a terminating null
  // still ends inside it. A value longer than the rest makes the query fail and counts as absent.
  DWORD bytes = sizeof buffer - sizeof(wchar_t);
  DWORD type = 0;
  if (RegQueryValueExW(handle.get(), name.empty() ? nullptr : Widen(name).c_str(), nullptr, &type,
                       reinterpret_cast<BYTE*>(buffer), &bytes) != ERROR_SUCCESS)
    return std::nullopt;
  return Narrow(std::wstring(buffer));
}

void DeleteKeyTree(HKEY root, const std::string& key, REGSAM view) {
  // RegDeleteTreeW has no parameter for the view. The parent is therefore opened in that view and
  // the last part deleted relative to it: for Software\A\B, Software\A is opened and B deleted. A
  // key given with a view needs at least one backslash. If the parent cannot be opened, nothing is
  // done.
  if (view) {
    platform::win32::UniqueKey parent;
    std::string parentPath = key.substr(0, key.rfind('\\'));
    if (RegOpenKeyExW(root, Widen(parentPath).c_str(), 0, KEY_ALL_ACCESS | view, parent.put()) ==
        ERROR_SUCCESS)
      RegDeleteTreeW(parent.get(), Widen(key.substr(key.rfind('\\') + 1)).c_str());
    return;
  }
  RegDeleteTreeW(root, Widen(key).c_str());
}

StandInGame InstallStandInGame(const std::string& root, bool tournament, bool unreal) {
  StandInGame game{root};
  MakeFolders(root + "\\System");
  MakeFolders(root + "\\Help");
  MakeFolders(root + "\\Maps");
  if (tournament) CopyTo(RecorderExe(), game.Exe("UnrealTournament.exe"));
  if (unreal) CopyTo(RecorderExe(), game.Exe("Unreal.exe"));
  // The record the game's installer keeps, and the game's own settings.
  WriteTextFile(root + "\\System\\Manifest.ini",
                "[Setup]\r\nProduct=UnrealTournament\r\nGroup=UnrealTournament\r\n");
  WriteTextFile(root + "\\System\\UnrealTournament.ini",
                "[Engine.GameEngine]\r\nServerPackages=Botpack\r\n");
  return game;
}

void RegisterGame(const std::string& folder, HKEY root, REGSAM view) {
  SetString(root, kGameKey, "Folder", folder, view);
}

// Tests share one registry, so a record left by one would let the next find a game it did not set
// up. Keys that are absent are passed over.
void ForgetGame() {
  DeleteKeyTree(HKEY_LOCAL_MACHINE, kGameKey, KEY_WOW64_32KEY);
  DeleteKeyTree(HKEY_LOCAL_MACHINE, kGameKey, KEY_WOW64_64KEY);
  DeleteKeyTree(HKEY_CURRENT_USER, kGameKey);
  // The stores' and the community installer's records of it.
  DeleteKeyTree(HKEY_LOCAL_MACHINE, kGogGameKey, KEY_WOW64_32KEY);
  DeleteKeyTree(HKEY_LOCAL_MACHINE, kOldUnrealKey, KEY_WOW64_32KEY);
  DeleteKeyTree(HKEY_LOCAL_MACHINE, kSteamKey, KEY_WOW64_32KEY);
  DeleteKeyTree(HKEY_CURRENT_USER, kSteamKey);
}

// Each log line holds the folder, a tab and the arguments. The split is at the first tab, so later
// tabs stay in the arguments; a line without one is all folder. With no log there are no starts.
std::vector<Start> Starts(const std::string& recorderCopy) {
  std::vector<Start> starts;
  std::istringstream lines(ReadTextFile(recorderCopy + ".log"));
  std::string line;
  while (std::getline(lines, line)) {
    std::size_t tab = line.find('\t');
    starts.push_back({line.substr(0, tab), tab == std::string::npos ? "" : line.substr(tab + 1)});
  }
  return starts;
}

// The count covers the whole log, not just starts since this call. With a timeout of 100 the log
// is read at 0 and 50 ms and once more after the last sleep, so a start during that sleep still
// counts.
bool WaitForStarts(const std::string& recorderCopy, std::size_t count, DWORD timeoutMs) {
  for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
    if (Starts(recorderCopy).size() >= count) return true;
    Sleep(50);
  }
  return Starts(recorderCopy).size() >= count;
}

std::string DesktopFolder() {
  // Starts as an empty string, so a failed lookup returns empty text, not stray memory.
  wchar_t path[MAX_PATH] = L"";
  SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, path);
  return Narrow(std::wstring(path));
}

std::string LocalAppDataFolder() {
  wchar_t path[MAX_PATH] = L"";
  SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path);
  return Narrow(std::wstring(path));
}

std::string ProgramFilesFolder() {
  wchar_t path[MAX_PATH] = L"";
  SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, path);
  return Narrow(std::wstring(path));
}

std::optional<DWORD> RunAsPlayer(const std::string& commandLine, DWORD timeoutMs) {
  using platform::win32::UniqueKernelHandle;
  UniqueKernelHandle token, primary;
  TOKEN_LINKED_TOKEN linked{};
  DWORD size = 0;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put()) ||
      !GetTokenInformation(token.get(), TokenLinkedToken, &linked, sizeof linked, &size))
    return std::nullopt;
  // The query hands over a handle that the caller must close, so it gets an owner at once.
  UniqueKernelHandle linkedToken(linked.LinkedToken);
  // CreateProcessAsUserW needs a primary token, so the linked one is duplicated into that type.
  if (!DuplicateTokenEx(linkedToken.get(), MAXIMUM_ALLOWED, nullptr, SecurityImpersonation,
                        TokenPrimary, primary.put()))
    return std::nullopt;
  // The call may write into the command line, so it gets a buffer of its own.
  std::wstring line = Widen(commandLine);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessAsUserW(primary.get(), nullptr, line.data(), nullptr, nullptr, FALSE, 0,
                            nullptr, nullptr, &startup, &started))
    return std::nullopt;
  UniqueKernelHandle process(started.hProcess), thread(started.hThread);
  DWORD code = 0;
  // After a timeout the result is empty and the process is left running; only the handles are
  // closed.
  if (WaitForSingleObject(process.get(), timeoutMs) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process.get(), &code))
    return std::nullopt;
  return code;
}

bool MakeHostLink(const std::string& link, const std::string& target) {
  using ToUnix = char*(__cdecl*)(const wchar_t*);
  // Only Wine's kernel32 exports this function. On Windows the lookup gives null and no link is
  // made.
  auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!toUnix) return false;
  auto unix = [&](const std::string& path) {
    char* name = toUnix(Widen(path).c_str());
    std::string text = name ? name : "";
    // Wine allocates the name on the process heap, so it is freed there once copied.
    if (name) HeapFree(GetProcessHeap(), 0, name);
    return text;
  };
  // Wine names only what is there: the link's folder, then its name.
  std::size_t slash = link.find_last_of('\\');
  if (slash == std::string::npos) return false;
  std::string from = unix(target), to = unix(link.substr(0, slash));
  // The link itself does not exist yet, so its last part is added by hand: with C:\t known as
  // /x/t, C:\t\l becomes /x/t/l.
  if (!to.empty()) to += "/" + link.substr(slash + 1);
  if (from.empty() || to.empty()) {
    std::fprintf(stderr, "MakeHostLink: no host name for \"%s\" or \"%s\"\n", target.c_str(),
                 link.c_str());
    return false;
  }
  // The program to run is named separately through drive Z:, so the first word here only fills the
  // argument list's first place. The quotes keep names with spaces whole.
  std::wstring command = Widen("/bin/ln -s \"" + from + "\" \"" + to + "\"");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(L"Z:\\bin\\ln", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info)) {
    std::fprintf(stderr, "MakeHostLink: /bin/ln not started (%lu)\n", GetLastError());
    return false;
  }
  WaitForSingleObject(info.hProcess, 10000);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  // A host program's handle may be signalled before it has run: the link
  // is waited for.
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  // Up to 200 tries 50 ms apart give the link about ten seconds to appear.
  for (int tries = 0; tries < 200; ++tries) {
    attributes = GetFileAttributesW(Widen(link).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) break;
    Sleep(50);
  }
  // Something that exists at the path but is no reparse point, such as an ordinary folder, also
  // counts as failure.
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    std::fprintf(stderr, "MakeHostLink: \"%s\" -> \"%s\": attributes %lx\n", to.c_str(),
                 from.c_str(), attributes);
    return false;
  }
  return true;
}

std::string ProgramsFolder() {
  // Read from the current user's Shell Folders key; a missing value gives empty text.
  return GetString(HKEY_CURRENT_USER, kShellFoldersKey, "Programs").value_or("");
}

}  // namespace driver
