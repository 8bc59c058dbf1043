/*
 * Reads the bytes as 16-bit units, low byte first, and joins surrogate pairs before writing UTF-8.
 */
#include "base/registry_string.h"

#include "base/utf8.h"

namespace base {

std::string DecodeRegistryString(const unsigned char* data, std::size_t size) {
  std::string out;
  std::size_t units = size / 2;
  auto unit = [&](std::size_t i) -> char16_t {
    return static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  };
  for (std::size_t i = 0; i < units; ++i) {
    char16_t c = unit(i);
    if (c == 0) break;
    // A high surrogate in the last unit has no partner to read, so it becomes U+FFFD below.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units) {
      char16_t low = unit(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        AppendUtf8(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
        ++i;
        continue;
      }
    }
    AppendUtf8(out, (c >= 0xD800 && c <= 0xDFFF) ? char32_t(0xFFFD) : char32_t(c));
  }
  return out;
}

}  // namespace base
