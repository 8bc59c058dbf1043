#pragma once
// Functions of the DLLs that are not among Windows' known DLLs (comctl32,
// uxtheme, shell32, oleacc, oleaut32), bound when first called. The exe
// imports only known DLLs, which the loader always takes from the system
// folder; everything else is loaded from there by name, never from beside
// the program, where a download folder may hold a planted copy.
#include <windows.h>

#include <commctrl.h>
#include <oleacc.h>
#include <shellapi.h>
#include <shlobj.h>

namespace platform::win32 {

// Keeps every later load (and what those DLLs load in turn) to the system
// folder. Call it first thing, before anything loads a DLL by name.
void RestrictDllSearchToSystemFolder();

}  // namespace platform::win32

namespace platform::win32::late {

// comctl32 comes through the manifest's activation context (version 6).
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls);
BOOL SetWindowSubclass(HWND window, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR data);
BOOL RemoveWindowSubclass(HWND window, SUBCLASSPROC proc, UINT_PTR id);
LRESULT DefSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
HRESULT SetWindowTheme(HWND window, const wchar_t* appName, const wchar_t* idList);

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info);
void SHChangeNotify(LONG event, UINT flags, const void* item1, const void* item2);
DWORD_PTR SHGetFileInfoW(const wchar_t* path, DWORD attributes, SHFILEINFOW* info, UINT size,
                         UINT flags);
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE items, wchar_t* path);
HRESULT SHGetSpecialFolderLocation(HWND owner, int folder, PIDLIST_ABSOLUTE* items);
HRESULT CreateStdAccessibleObject(HWND window, LONG object, REFIID iid, void** result);
LRESULT LresultFromObject(REFIID iid, WPARAM wParam, IUnknown* object);
BSTR SysAllocString(const OLECHAR* text);

}  // namespace platform::win32::late
