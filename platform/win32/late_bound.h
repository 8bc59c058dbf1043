#pragma once
// Functions of the DLLs that page 1 does not need (shell32, oleacc,
// oleaut32), bound when first called: the program starts without loading
// them. Each loads its DLL from the system folder only, never from beside
// the program.
#include <windows.h>

#include <oleacc.h>
#include <shellapi.h>
#include <shlobj.h>

namespace win32::late {

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info);
void SHChangeNotify(LONG event, UINT flags, const void* item1, const void* item2);
DWORD_PTR SHGetFileInfoW(const wchar_t* path, DWORD attributes, SHFILEINFOW* info, UINT size,
                         UINT flags);
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE items, wchar_t* path);
HRESULT SHGetSpecialFolderLocation(HWND owner, int folder, PIDLIST_ABSOLUTE* items);
HRESULT CreateStdAccessibleObject(HWND window, LONG object, REFIID iid, void** result);
LRESULT LresultFromObject(REFIID iid, WPARAM wParam, IUnknown* object);
BSTR SysAllocString(const OLECHAR* text);

}  // namespace win32::late
