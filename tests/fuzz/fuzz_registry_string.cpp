// Registry string decoding on any stored bytes: no overrun, valid UTF-8 out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/registry_string.h"

namespace {

bool ValidUtf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = base::DecodeRegistryString(data, size);
  if (!ValidUtf8(text)) std::abort();
  if (text.find('\0') != std::string::npos) std::abort();
  // No more characters than UTF-16 units stored.
  if (text.size() > (size / 2) * 3) std::abort();
  return 0;
}
