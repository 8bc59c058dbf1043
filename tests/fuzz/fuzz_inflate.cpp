// The artwork decoder on any bytes, against zlib as the oracle: it must end,
// stay inside its input and its output limit, and whatever zlib decodes
// within the limit it must decode to the same bytes.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/inflate.h"

namespace {

constexpr std::size_t kLimit = 1 << 20;

// zlib's reading of a raw deflate stream; false unless it ends within the limit.
bool ZlibInflate(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) std::abort();
  out.resize(kLimit);
  z.next_in = const_cast<std::uint8_t*>(data);
  z.avail_in = static_cast<uInt>(size);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  int status = inflate(&z, Z_FINISH);
  out.resize(z.total_out);
  inflateEnd(&z);
  return status == Z_STREAM_END;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> ours;
  bool decoded = base::Inflate(data, size, ours, kLimit);
  if (ours.size() > kLimit) std::abort();
  std::vector<std::uint8_t> oracle;
  if (ZlibInflate(data, size, oracle) && (!decoded || ours != oracle)) std::abort();
  return 0;
}
