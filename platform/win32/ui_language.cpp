#include "platform/win32/ui_language.h"

#include <windows.h>

namespace win32 {

std::uint16_t UserInterfaceLanguage() { return GetUserDefaultUILanguage(); }

}  // namespace win32
