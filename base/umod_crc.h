#pragma once

#include <cstddef>
#include <cstdint>

namespace base {

// The CRC the game's installer checks: polynomial 0x04C11DB7, most
// significant bit first, starting at 0xFFFFFFFF, complemented at the end.
// Takes the fastest road the processor offers; every road gives the same sum.
std::uint32_t UmodCrc(std::uint32_t crc, const void* data, std::size_t size);
inline constexpr std::uint32_t kUmodCrcStart = 0xFFFFFFFFu;

// Joins sums of pieces read apart, so that one pass over the bytes gives
// both the sum of each file and of the whole package:
// Combine(UmodCrc(s, a), UmodCrc(0, b), size of b) == UmodCrc(s, a then b).
class UmodCrcCombiner {
 public:
  UmodCrcCombiner();
  std::uint32_t Combine(std::uint32_t crc, std::uint32_t tail, std::uint64_t length) const;

 private:
  // The sum's change over 2^k zero bits, as 32 columns over GF(2).
  std::uint32_t powers_[67][32];
};

// The two roads, each on its own, so that both can be checked on a machine
// that would only ever take one.
std::uint32_t UmodCrcByTables(std::uint32_t crc, const void* data, std::size_t size);
// Requires CrcCanFold().
std::uint32_t UmodCrcByFolding(std::uint32_t crc, const void* data, std::size_t size);
// Whether the processor has carry-less multiplication (and SSSE3).
bool CrcCanFold();

}  // namespace base
