#pragma once
// Writing UTF-8 by hand, where the system is not asked.
#include <string>

namespace base {

// Appends `c` in UTF-8's own encoding, up to U+1FFFFF. Byte order of the
// results is the order of the values, and a plain ASCII character takes one byte.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace base
