#pragma once
// An accessible name for a control whose own text is something else (a
// drop-down list's text is its selection): screen readers say this instead.
#include <windows.h>

#include <functional>
#include <string>

namespace ui::win32 {

// The name of each entry of a list that draws its entries itself, by child
// id (1 for the first entry); an empty text leaves the standard answer.
using ChildNames = std::function<std::wstring(long child)>;

void GiveAccessibleName(HWND control, const std::string& name, ChildNames childNames = nullptr);

}  // namespace ui::win32
