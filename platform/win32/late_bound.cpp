#include "platform/win32/late_bound.h"

#include <uxtheme.h>

#include <string>

namespace platform::win32 {

void RestrictDllSearchToSystemFolder() {
  // Looked up by name: Windows 7 has it only with its 2011 loader update.
  using SetDefault = BOOL(WINAPI*)(DWORD);
  auto setDefault = reinterpret_cast<SetDefault>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
  // Without it, at least the working folder leaves the search; the binder
  // below then loads by full path.
  SetDllDirectoryW(L"");
}

}  // namespace platform::win32

namespace platform::win32::late {

namespace {

// `dll` from the system folder. Windows 7 without its 2011 loader update
// refuses the search flag with ERROR_INVALID_PARAMETER: then the DLL's full
// path, with its own dependencies looked up beside it. comctl32 is the
// exception: its version 6 lives outside the system folder and is found
// through the activation context, which takes precedence over any folder.
HMODULE LoadSystemDll(const wchar_t* dll) {
  HMODULE module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module || GetLastError() != ERROR_INVALID_PARAMETER) return module;
  if (lstrcmpiW(dll, L"comctl32.dll") == 0) return LoadLibraryW(dll);
  wchar_t folder[MAX_PATH];
  UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  std::wstring path(folder, length);
  path += L'\\';
  path += dll;
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

// The address of `name` in `dll`, loaded on first use; null when either is
// missing, which each caller turns into its function's failure value.
template <typename Function>
Function Bind(const wchar_t* dll, const char* name) {
  HMODULE module = LoadSystemDll(dll);
  if (!module) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

#define OSTVANE_BIND(dll, name) static const auto bound = Bind<decltype(&::name)>(dll, #name)

}  // namespace

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls) {
  OSTVANE_BIND(L"comctl32.dll", InitCommonControlsEx);
  return bound ? bound(controls) : FALSE;
}

BOOL SetWindowSubclass(HWND window, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR data) {
  OSTVANE_BIND(L"comctl32.dll", SetWindowSubclass);
  return bound ? bound(window, proc, id, data) : FALSE;
}

BOOL RemoveWindowSubclass(HWND window, SUBCLASSPROC proc, UINT_PTR id) {
  OSTVANE_BIND(L"comctl32.dll", RemoveWindowSubclass);
  return bound ? bound(window, proc, id) : FALSE;
}

LRESULT DefSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  OSTVANE_BIND(L"comctl32.dll", DefSubclassProc);
  // Unreachable without a subclass, which needs comctl32 in the first place.
  return bound ? bound(window, message, wParam, lParam)
               : DefWindowProcW(window, message, wParam, lParam);
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style) {
  OSTVANE_BIND(L"comctl32.dll", ImageList_Draw);
  return bound ? bound(list, index, dc, x, y, style) : FALSE;
}

HRESULT SetWindowTheme(HWND window, const wchar_t* appName, const wchar_t* idList) {
  OSTVANE_BIND(L"uxtheme.dll", SetWindowTheme);
  return bound ? bound(window, appName, idList) : E_NOTIMPL;
}

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info) {
  OSTVANE_BIND(L"shell32.dll", ShellExecuteExW);
  if (bound) return bound(info);
  SetLastError(ERROR_PROC_NOT_FOUND);
  return FALSE;
}

void SHChangeNotify(LONG event, UINT flags, const void* item1, const void* item2) {
  OSTVANE_BIND(L"shell32.dll", SHChangeNotify);
  if (bound) bound(event, flags, item1, item2);
}

DWORD_PTR SHGetFileInfoW(const wchar_t* path, DWORD attributes, SHFILEINFOW* info, UINT size,
                         UINT flags) {
  OSTVANE_BIND(L"shell32.dll", SHGetFileInfoW);
  return bound ? bound(path, attributes, info, size, flags) : 0;
}

BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE items, wchar_t* path) {
  OSTVANE_BIND(L"shell32.dll", SHGetPathFromIDListW);
  return bound ? bound(items, path) : FALSE;
}

HRESULT SHGetSpecialFolderLocation(HWND owner, int folder, PIDLIST_ABSOLUTE* items) {
  OSTVANE_BIND(L"shell32.dll", SHGetSpecialFolderLocation);
  return bound ? bound(owner, folder, items) : E_NOTIMPL;
}

HRESULT CreateStdAccessibleObject(HWND window, LONG object, REFIID iid, void** result) {
  OSTVANE_BIND(L"oleacc.dll", CreateStdAccessibleObject);
  return bound ? bound(window, object, iid, result) : E_NOTIMPL;
}

LRESULT LresultFromObject(REFIID iid, WPARAM wParam, IUnknown* object) {
  OSTVANE_BIND(L"oleacc.dll", LresultFromObject);
  return bound ? bound(iid, wParam, object) : 0;
}

BSTR SysAllocString(const OLECHAR* text) {
  OSTVANE_BIND(L"oleaut32.dll", SysAllocString);
  return bound ? bound(text) : nullptr;
}

}  // namespace platform::win32::late
