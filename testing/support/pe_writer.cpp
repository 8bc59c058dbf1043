/*
 * Builds a minimal PE file in memory: a resource section holding one manifest, then the headers
 * that point to it. WritePe fills zeroed strings at fixed offsets through Put16 and Put32, which
 * overwrite existing bytes in little-endian order and need the string to be long enough already.
 */
#include "testing/support/pe_writer.h"

namespace testsupport {

void Put16(std::string& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<char>(v & 0xff);
  b[at + 1] = static_cast<char>(v >> 8 & 0xff);
}

void Put32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i) & 0xff);
}

std::string WritePe(bool is64, const std::string& manifest, std::uint32_t manifestId,
                    std::uint32_t manifestType) {
  const std::size_t optionalSize = is64 ? 240 : 224;
  std::string rsrc(88, '\0');
  auto dir = [&](std::size_t at, std::uint32_t id, std::uint32_t target) {
    Put16(rsrc, at + 14, 1);
    Put32(rsrc, at + 16, id);
    Put32(rsrc, at + 20, target);
  };
  // Three directories of 24 bytes (a 16-byte header and one 8-byte entry) stand at 0, 24 and 48,
  // the data entry at 72 and the manifest at 88. The high bit marks a target that is another
  // directory.
  dir(0, manifestType, 0x80000000u | 24);
  dir(24, manifestId, 0x80000000u | 48);
  dir(48, 1033, 72);
  // The data entry holds an address in the image, not an offset in the section: 0x1000 + 88 is
  // 0x1058.
  Put32(rsrc, 72, kPeResourcesRva + 88);
  Put32(rsrc, 76, static_cast<std::uint32_t>(manifest.size()));
  rsrc += manifest;
  std::string b(kPeResourcesAt, '\0');
  b[0] = 'M';
  b[1] = 'Z';
  Put32(b, 0x3C, kPeHeader);
  b.replace(kPeHeader, 4, std::string("PE\0\0", 4));
  Put16(b, kPeCoff, is64 ? 0x8664 : 0x14C);
  Put16(b, kPeCoff + 2, 1);
  Put16(b, kPeCoff + 16, static_cast<std::uint32_t>(optionalSize));
  Put16(b, kPeOptional, is64 ? 0x20B : 0x10B);
  Put32(b, kPeOptional + (is64 ? 108 : 92), 16);
  if (manifestType) {
    Put32(b, PeResourceDirectory(is64), kPeResourcesRva);
    Put32(b, PeResourceDirectory(is64) + 4, static_cast<std::uint32_t>(rsrc.size()));
  }
  const std::size_t s = kPeOptional + optionalSize;
  b.replace(s, 6, std::string(".rsrc\0", 6));
  Put32(b, s + 8, static_cast<std::uint32_t>(rsrc.size()));
  Put32(b, s + 12, kPeResourcesRva);
  Put32(b, s + 16, static_cast<std::uint32_t>(rsrc.size()));
  Put32(b, s + 20, static_cast<std::uint32_t>(kPeResourcesAt));
  return manifestType ? b + rsrc : b;
}

}  // namespace testsupport
