#pragma once
// Saves what is on screen, for a person to look at afterwards.
#include <windows.h>

#include <string>

namespace driver {

// Saves the window with its frame, or the whole screen when null, as a BMP
// in the folder named by OSTVANE_SCREENSHOTS (nothing when it is unset).
void SaveScreenshot(HWND window, const std::string& name);

}  // namespace driver
