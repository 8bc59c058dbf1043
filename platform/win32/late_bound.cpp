#include "platform/win32/late_bound.h"

namespace win32::late {

namespace {

// The address of `name` in `dll`, loaded on first use; null when either is
// missing, which each caller turns into its function's failure value.
template <typename Function>
Function Bind(const wchar_t* dll, const char* name) {
  HMODULE module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

#define OSTVANE_BIND(dll, name) static const auto bound = Bind<decltype(&::name)>(dll, #name)

}  // namespace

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

}  // namespace win32::late
