/*
 * Reports the current user's Windows display language as its numeric identifier.
 */
#include "platform/win32/ui_language.h"

#include <windows.h>

namespace platform::win32 {

std::uint16_t UserInterfaceLanguage() { return GetUserDefaultUILanguage(); }

}  // namespace platform::win32
