#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// The CRC the game's installer checks: polynomial 0x04C11DB7, most
// significant bit first, starting at 0xFFFFFFFF, complemented at the end.
// Takes the fastest road the processor offers; every road gives the same sum.
std::uint32_t UmodCrc(std::uint32_t crc, const void* data, std::size_t size);
inline constexpr std::uint32_t kUmodCrcStart = 0xFFFFFFFFu;

// The two roads, each on its own, so that both can be checked on a machine
// that would only ever take one.
std::uint32_t UmodCrcByTables(std::uint32_t crc, const void* data, std::size_t size);
// Requires CrcCanFold().
std::uint32_t UmodCrcByFolding(std::uint32_t crc, const void* data, std::size_t size);
// Whether the processor has carry-less multiplication (and SSSE3).
bool CrcCanFold();

}  // namespace platform
