#pragma once
// An accessible name for a control whose own text is something else (a
// drop-down list's text is its selection): screen readers say this instead.
#include <windows.h>

#include <string>

namespace win32 {

void GiveAccessibleName(HWND control, const std::string& name);

}  // namespace win32
