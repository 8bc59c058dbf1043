#pragma once
// Reading and writing UTF-8 by hand, where the system is not asked.
#include <cstddef>
#include <string>

namespace base {

// Appends `c` in UTF-8's own encoding, up to U+1FFFFF. Byte order of the
// results is the order of the values, and a plain ASCII character takes one byte.
void AppendUtf8(std::string& out, char32_t c);

// Decodes the sequence at s[i] and steps past it. A byte that starts no whole
// sequence is read alone, as the Latin-1 character of its value.
char32_t NextCodePoint(const std::string& s, std::size_t& i);

// The longest start of `s` that cuts no character in two and takes at most
// `units` UTF-16 units, as Windows counts a text's length (a character beyond
// U+FFFF takes two). A broken byte counts as one.
std::size_t Utf8Prefix(const std::string& s, std::size_t units);

}  // namespace base
