// The artwork decoder on any bytes: it must end, stay inside its input, and
// keep to its output limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/inflate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kLimit = 1 << 20;
  std::vector<std::uint8_t> out;
  platform::Inflate(data, size, out, kLimit);
  if (out.size() > kLimit) std::abort();
  return 0;
}
