/*
 * Wraps the Windows shell: reads and writes shortcuts through COM, looks up system folders, starts
 * documents and programs, and posts progress to another window. Saving a link and starting a
 * program report through a ShellResult carrying the system's error text, while CreateLink throws
 * and ReadLink answers nullopt. Both link methods need COM initialized on the calling thread
 * beforehand. Whatever is started gets owner_ as the parent for windows the shell may show.
 */
#include "platform/win32/win32_shell.h"

#include <objidl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <cstdint>

#include "platform/errors.h"
#include "platform/win32/handles.h"
#include "platform/win32/late_bound.h"
#include "platform/win32/unicode.h"

namespace platform::win32 {

// Returns the system's message without its line end and full stop, so that it can stand inside a
// sentence: "Access is denied.\r\n" becomes "Access is denied". A code the system has no text for
// gives an empty string, which callers that must show something have to replace.
std::string SystemErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text(buffer ? buffer : L"", length);
  // The system allocated the buffer because of FORMAT_MESSAGE_ALLOCATE_BUFFER, so it goes back
  // through LocalFree once copied.
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                           text.back() == L'.'))
    text.pop_back();
  return Narrow(text);
}

namespace {

platform::ShellResult Failure(HRESULT hr) {
  return {platform::ShellResult::Status::Failed, SystemErrorText(static_cast<DWORD>(hr))};
}

// Holds two interfaces of one COM object: what is set through link_ is what file_ writes to disk.
class Win32Link : public platform::ShellLink {
 public:
  Win32Link(ComPtr<IShellLinkW> link, ComPtr<IPersistFile> file)
      : link_(std::move(link)), file_(std::move(file)) {}

  platform::ShellResult Save(const std::string& file, const platform::Shortcut& shortcut) override {
    // Each step runs only if those before it succeeded, so a shortcut with a rejected target,
    // folder or arguments never reaches the disk.
    HRESULT hr = link_->SetPath(Widen(shortcut.target).c_str());
    if (SUCCEEDED(hr)) hr = link_->SetWorkingDirectory(Widen(shortcut.workingFolder).c_str());
    if (SUCCEEDED(hr)) hr = link_->SetArguments(Widen(shortcut.arguments).c_str());
    if (SUCCEEDED(hr)) hr = file_->Save(Widen(file).c_str(), FALSE);
    if (FAILED(hr)) return Failure(hr);
    return {};
  }

 private:
  ComPtr<IShellLinkW> link_;
  ComPtr<IPersistFile> file_;
};

platform::OleError ErrorFor(HRESULT hr) {
  if (hr == E_NOINTERFACE) return platform::OleError::InterfaceNotSupported();
  return platform::OleError::FromCode(static_cast<uint32_t>(hr),
                                      SystemErrorText(static_cast<DWORD>(hr)));
}

}  // namespace

std::unique_ptr<platform::ShellLink> Win32Shell::CreateLink() {
  ComPtr<IShellLinkW> link;
  HRESULT hr =
      CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                       IID_IShellLinkW, link.put_void());
  if (FAILED(hr)) throw ErrorFor(hr);
  ComPtr<IPersistFile> file;
  // The same object is asked for its file side; the new reference is released separately from the
  // first.
  hr = link->QueryInterface(IID_IPersistFile, file.put_void());
  if (FAILED(hr)) throw ErrorFor(hr);
  return std::make_unique<Win32Link>(std::move(link), std::move(file));
}

// Any failure gives nullopt, be it a missing file, one that is not a shortcut or COM itself, and
// the caller cannot tell which.
std::optional<platform::Shortcut> Win32Shell::ReadLink(const std::string& file) {
  ComPtr<IShellLinkW> link;
  ComPtr<IPersistFile> persist;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                              IID_IShellLinkW, link.put_void())) ||
      FAILED(link->QueryInterface(IID_IPersistFile, persist.put_void())) ||
      FAILED(persist->Load(Widen(file).c_str(), STGM_READ)))
    return std::nullopt;
  // The path as stored, environment strings unexpanded: no file is looked for.
  wchar_t path[MAX_PATH * 2] = L"";
  wchar_t folder[MAX_PATH * 2] = L"";
  wchar_t arguments[INFOTIPSIZE] = L"";
  if (FAILED(link->GetPath(path, MAX_PATH * 2, nullptr, SLGP_RAWPATH)) ||
      FAILED(link->GetWorkingDirectory(folder, MAX_PATH * 2)) ||
      FAILED(link->GetArguments(arguments, INFOTIPSIZE)))
    return std::nullopt;
  return platform::Shortcut{Narrow(path), Narrow(folder), Narrow(arguments)};
}

namespace {

// Gives an empty string when the folder is unknown on this system or has no path in the file
// system. The item list is released by its owner on each way out.
std::string SpecialFolder(int folder) {
  UniqueItemList items;
  if (FAILED(late::SHGetSpecialFolderLocation(nullptr, folder, items.put())) || !items)
    return std::string();
  wchar_t path[MAX_PATH + 1] = L"";
  BOOL found = late::SHGetPathFromIDListW(items.get(), path);
  return found ? Narrow(path) : std::string();
}

}  // namespace

std::string Win32Shell::DesktopFolder() { return SpecialFolder(CSIDL_DESKTOPDIRECTORY); }

std::string Win32Shell::LocalAppDataFolder() { return SpecialFolder(CSIDL_LOCAL_APPDATA); }

std::string Win32Shell::ProgramFilesFolder() { return SpecialFolder(CSIDL_PROGRAM_FILES); }
// Returns the folders that could be found, without trailing backslashes. Duplicates are kept, as
// when two of the ids lead to the same folder.
std::vector<std::string> Win32Shell::VirtualizedFolders() {
  std::vector<std::string> folders;
  for (int id : {CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86, CSIDL_WINDOWS, CSIDL_COMMON_APPDATA})
    folders.push_back(SpecialFolder(id));
  // A 32-bit program is told Program Files (x86) for both: the 64-bit one
  // is in the environment only.
  wchar_t path[MAX_PATH + 1] = L"";
  DWORD length = GetEnvironmentVariableW(L"ProgramW6432", path, MAX_PATH + 1);
  // Zero means the variable is unset or empty; a length above MAX_PATH is the size that would have
  // been needed, with no usable text in the buffer.
  if (length > 0 && length <= MAX_PATH) folders.push_back(Narrow(path));
  std::vector<std::string> named;
  for (std::string& folder : folders) {
    while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
    if (!folder.empty()) named.push_back(folder);
  }
  return named;
}

namespace {

platform::ShellResult Execute(HWND owner, const std::string& file, const std::string& parameters,
                              const std::string& folder) {
  // The structure below only points at these strings, so they must live until the shell call is
  // over.
  std::wstring wideFile = Widen(file), wideParameters = Widen(parameters),
               wideFolder = Widen(folder);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // The caller tells the player what went wrong, in its own words.
  info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  info.hwnd = owner;
  info.lpVerb = L"open";
  info.lpFile = wideFile.c_str();
  info.lpParameters = parameters.empty() ? nullptr : wideParameters.c_str();
  info.lpDirectory = wideFolder.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (late::ShellExecuteExW(&info)) return {};
  // Read at once, before another call can overwrite it.
  DWORD error = GetLastError();
  // On failure the shell leaves a code of its own in hInstApp, which serves when the last error
  // says nothing.
  auto code = static_cast<DWORD>(reinterpret_cast<INT_PTR>(info.hInstApp));
  if (error == ERROR_NO_ASSOCIATION || code == SE_ERR_NOASSOC)
    return {platform::ShellResult::Status::NoAssociation, SystemErrorText(ERROR_NO_ASSOCIATION)};
  // The shell's own codes below 32 share their numbers with the system's
  // error codes for file not found, path not found, access denied and memory.
  if (error == ERROR_SUCCESS) error = code ? code : ERROR_GEN_FAILURE;
  std::string text = SystemErrorText(error);
  if (text.empty()) text = platform::IoErrorText(error);
  return {platform::ShellResult::Status::Failed, text};
}

}  // namespace

platform::ShellResult Win32Shell::OpenDocument(const std::string& file, const std::string& folder) {
  return Execute(owner_, file, "", folder);
}

platform::ShellResult Win32Shell::Run(const std::string& program, const std::string& parameters,
                                      const std::string& folder) {
  return Execute(owner_, program, parameters, folder);
}

// Blocks the calling thread until the program ends. exitCode is written only on success, so a
// caller must look at the result first; success means the program ran, whatever code it returned.
platform::ShellResult Win32Shell::RunElevatedAndWait(const std::string& program,
                                                     const std::string& parameters,
                                                     const std::string& folder, int& exitCode) {
  std::wstring wideFile = Widen(program), wideParameters = Widen(parameters),
               wideFolder = Widen(folder);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // SEE_MASK_NOCLOSEPROCESS is what makes the shell return a process handle to wait on.
  info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC | SEE_MASK_NOCLOSEPROCESS;
  info.hwnd = owner_;
  // This verb asks for elevation; a player who declines the prompt ends up in the failure branch
  // below.
  info.lpVerb = L"runas";
  info.lpFile = wideFile.c_str();
  info.lpParameters = wideParameters.c_str();
  info.lpDirectory = wideFolder.c_str();
  info.nShow = SW_HIDE;
  // A start that yields no process handle counts as failed too, since there would be nothing to
  // wait for.
  if (!late::ShellExecuteExW(&info) || !info.hProcess) {
    DWORD error = GetLastError();
    if (error == ERROR_SUCCESS) error = ERROR_GEN_FAILURE;
    std::string text = SystemErrorText(error);
    return {platform::ShellResult::Status::Failed,
            text.empty() ? platform::IoErrorText(error) : text};
  }
  // The handle is now ours to close, on the failure path as well.
  UniqueKernelHandle process(info.hProcess);
  DWORD code = 0;
  if (WaitForSingleObject(process.get(), INFINITE) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process.get(), &code)) {
    DWORD error = GetLastError();
    return {platform::ShellResult::Status::Failed, platform::IoErrorText(error)};
  }
  exitCode = static_cast<int>(code);
  return {};
}

// Registering the same text gives the same number in every process of the session, so sender and
// receiver agree on it without a fixed constant.
UINT ProgressMessage() {
  static const UINT message = RegisterWindowMessageW(L"InstallOstvane.Progress");
  return message;
}

void Win32Shell::PostProgress(const std::string& window, int percent) {
  // The number came on the command line: only a window that is there.
  std::uintptr_t number = 0;
  for (char c : window) {
    // Anything but digits is refused, and so is a number that could overflow. With 32 bits the
    // limit is 429496728, and 429496728 * 10 + 9 = 4294967289 still fits.
    if (c < '0' || c > '9' || number > (UINTPTR_MAX - 9) / 10) return;
    number = number * 10 + static_cast<std::uintptr_t>(c - '0');
  }
  HWND hwnd = reinterpret_cast<HWND>(number);
  // An empty text leaves number at zero and posts nothing. Posting does not wait for the receiver,
  // so a busy window cannot hold up the work.
  if (number && IsWindow(hwnd)) PostMessageW(hwnd, ProgressMessage(), percent, 0);
}

bool Win32Shell::GameIsRunning() {
  // Opening only tests that the name exists: the mutex is not acquired, and the handle closes on
  // return.
  UniqueKernelHandle mutex(OpenMutexW(SYNCHRONIZE, FALSE, L"UnrealIsRunning"));
  // Held by another user's game it cannot be opened, but it is there.
  return mutex || GetLastError() == ERROR_ACCESS_DENIED;
}

// Makes the shell drop what it remembers of file types and icons, so it belongs after the
// associations have been written.
void Win32Shell::NotifyAssociationsChanged() {
  late::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

}  // namespace platform::win32
