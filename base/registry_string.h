#pragma once
// The stored form of a registry string value, decoded without trusting it:
// the data may lack its terminator, end in half a character or hold broken
// UTF-16.
#include <cstddef>
#include <string>

namespace base {

// UTF-16LE bytes up to the first terminator or the end of the data; an odd
// last byte is dropped; unpaired surrogates become U+FFFD. Returns UTF-8.
std::string DecodeRegistryString(const unsigned char* data, std::size_t size);

}  // namespace base
