/*
 * Reads the block of data that a program file carries behind its own image, and makes that block's
 * header. ReadProgramImage works out from the PE headers where the image ends and where a
 * signature lies; ReadCarriedMod expects the block right at that end: header, description,
 * artwork, icon, then the package. CarriedHeader and ReadCarriedMod use the same offsets and the
 * same Check, so they must change together. PeChecksum stands apart and sums a file's bytes as
 * they are fed in.
 */
#include "base/made_program.h"

#include <cstring>

#include "base/umod_crc.h"

namespace base {

namespace {

constexpr char kMagic[8] = {'O', 'S', 'T', 'V', 'M', 'O', 'D', '1'};

std::uint32_t U32(const std::uint8_t* b) {
  // The top byte is widened first: as an int, 128 or more shifted by 24 would not fit.
  return b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}
std::uint64_t U64(const std::uint8_t* b) {
  return U32(b) | static_cast<std::uint64_t>(U32(b + 4)) << 32;
}
void Put32(std::uint8_t* b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put64(std::uint8_t* b, std::uint64_t v) {
  Put32(b, static_cast<std::uint32_t>(v));
  Put32(b + 4, static_cast<std::uint32_t>(v >> 32));
}

std::uint32_t Check(const std::uint8_t* header, const std::string& description,
                    const std::vector<std::uint8_t>& artwork,
                    const std::vector<std::uint8_t>& icon) {
  // Stops at byte 40, where the sum itself is kept, so the fields before it must be filled in
  // first. Of the package, the size is covered but not the bytes.
  std::uint32_t crc = UmodCrc(kUmodCrcStart, header, 40);
  crc = UmodCrc(crc, description.data(), description.size());
  crc = UmodCrc(crc, artwork.data(), artwork.size());
  return UmodCrc(crc, icon.data(), icon.size());
}

}  // namespace

// The file may come in pieces of any size, odd ones too, as length_ runs on between calls and
// tells whether a byte is the low or the high half: 0x34, 0x12 adds 0x1234.
void PeChecksum::Add(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < size; ++i, ++length_) {
    // Little-endian 16-bit words of the whole file, the carries folded in.
    sum_ += static_cast<std::uint64_t>(bytes[i]) << ((length_ & 1) * 8);
    if (sum_ >> 32) sum_ = (sum_ & 0xFFFFFFFF) + (sum_ >> 32);
  }
}

std::uint32_t PeChecksum::Final() const {
  // Folds a copy, so the running sum is untouched: 0x12345 becomes 0x2345 + 1 = 0x2346. The length
  // is then added unfolded.
  std::uint64_t sum = sum_;
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint32_t>(sum + length_);
}

std::optional<ProgramImage> ReadProgramImage(InputFile& file) {
  std::uint8_t dos[64];
  if (!file.ReadAt(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return std::nullopt;
  std::uint32_t pe = U32(dos + 0x3C);
  std::uint8_t head[24];
  if (pe > 4096 || !file.ReadAt(pe, head, sizeof head) || std::memcmp(head, "PE\0\0", 4) != 0)
    return std::nullopt;
  std::uint32_t sections = head[6] | head[7] << 8;
  std::uint32_t optionalSize = head[20] | head[21] << 8;
  if (sections == 0 || sections > 96 || optionalSize < 96 || optionalSize > 1024)
    return std::nullopt;
  std::vector<std::uint8_t> optional(optionalSize);
  if (!file.ReadAt(pe + 24, optional.data(), optional.size())) return std::nullopt;
  std::uint16_t magic = static_cast<std::uint16_t>(optional[0] | optional[1] << 8);
  std::uint32_t directories = magic == 0x20B ? 112 : magic == 0x10B ? 96 : 0;
  if (!directories) return std::nullopt;
  ProgramImage image;
  image.checksumAt = pe + 24 + 64;
  // The fifth directory, the certificates: a file offset, not an address.
  std::uint32_t security = directories + 4 * 8;
  if (security + 8 <= optionalSize && U32(optional.data() + directories - 4) > 4) {
    image.securityAt = pe + 24 + security;
    image.signatureAt = U32(optional.data() + security);
    image.signatureSize = U32(optional.data() + security + 4);
  }
  std::vector<std::uint8_t> table(sections * 40);
  if (!file.ReadAt(pe + 24 + optionalSize, table.data(), table.size())) return std::nullopt;
  // The image ends where the furthest section data ends, whatever the table's order. The sums are
  // 64-bit because two 32-bit values may add up to more than 32 bits hold.
  for (std::uint32_t i = 0; i < sections; ++i) {
    std::uint64_t rawSize = U32(table.data() + i * 40 + 16),
                  rawAt = U32(table.data() + i * 40 + 20);
    if (rawSize && rawAt + rawSize > image.end) image.end = rawAt + rawSize;
  }
  if (image.end == 0 || image.end > file.Size()) return std::nullopt;
  // ReadCarriedMod takes a signatureAt of 0 to mean unsigned, so an entry without a size must not
  // leave an offset.
  if (!image.signatureSize) image.signatureAt = 0;
  return image;
}

std::optional<CarriedMod> ReadCarriedMod(InputFile& file, bool* damaged) {
  if (damaged) *damaged = false;
  std::optional<ProgramImage> image = ReadProgramImage(file);
  if (!image) return std::nullopt;
  std::uint8_t header[kCarriedHeaderSize];
  if (!file.ReadAt(image->end, header, sizeof header) ||
      std::memcmp(header, kMagic, sizeof kMagic) != 0)
    return std::nullopt;
  // From here the file is known to carry a block: a failure below leaves `damaged` true, and
  // success clears it. A program without the magic leaves it false.
  if (damaged) *damaged = true;
  if (U32(header + 8) != kCarriedHeaderSize) return std::nullopt;
  std::uint32_t sizes[3] = {U32(header + 12), U32(header + 16), U32(header + 20)};
  // Checked before the resizes below, so a damaged size cannot ask for a huge buffer.
  for (std::uint32_t size : sizes)
    if (size > kMaxCarriedPart) return std::nullopt;
  CarriedMod mod;
  mod.packageSize = U64(header + 32);
  std::uint64_t at = image->end + kCarriedHeaderSize;
  mod.description.resize(sizes[0]);
  mod.artwork.resize(sizes[1]);
  mod.icon.resize(sizes[2]);
  // A signature comes after the carried data, so the data must end where it starts.
  std::uint64_t end = image->signatureAt ? image->signatureAt : file.Size();
  if (at + sizes[0] + sizes[1] + sizes[2] + mod.packageSize > end) return std::nullopt;
  if (!file.ReadAt(at, mod.description.data(), sizes[0]) ||
      !file.ReadAt(at + sizes[0], mod.artwork.data(), sizes[1]) ||
      !file.ReadAt(at + sizes[0] + sizes[1], mod.icon.data(), sizes[2]))
    return std::nullopt;
  if (U32(header + 40) != Check(header, mod.description, mod.artwork, mod.icon))
    return std::nullopt;
  mod.packageOffset = mod.packageSize ? at + sizes[0] + sizes[1] + sizes[2] : 0;
  if (damaged) *damaged = false;
  return mod;
}

std::vector<std::uint8_t> CarriedHeader(const std::string& description,
                                        const std::vector<std::uint8_t>& artwork,
                                        const std::vector<std::uint8_t>& icon,
                                        std::uint64_t packageSize) {
  // Bytes 24 to 31 stay zero, and they count in the sum too.
  std::vector<std::uint8_t> header(kCarriedHeaderSize, 0);
  std::memcpy(header.data(), kMagic, sizeof kMagic);
  Put32(header.data() + 8, kCarriedHeaderSize);
  Put32(header.data() + 12, static_cast<std::uint32_t>(description.size()));
  Put32(header.data() + 16, static_cast<std::uint32_t>(artwork.size()));
  Put32(header.data() + 20, static_cast<std::uint32_t>(icon.size()));
  Put64(header.data() + 32, packageSize);
  Put32(header.data() + 40, Check(header.data(), description, artwork, icon));
  return header;
}

}  // namespace base
