#pragma once
// The user's interface language, as Windows reports it.
#include <cstdint>

namespace platform::win32 {

// A LANGID (GetUserDefaultUILanguage): what installers choose their language by.
std::uint16_t UserInterfaceLanguage();

}  // namespace platform::win32
