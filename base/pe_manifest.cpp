/*
 * Walks a program file's headers down to its manifest resource, and searches manifest text for an
 * execution level request. ReadProgramManifest goes from the MZ header to the PE header, the
 * optional header and the section table, then through the resource tree by type, name and language
 * to the bytes. The section table must be loaded first, because Reader turns the image's virtual
 * addresses into file offsets with it. A problem on the way ends in Fault, while a program that
 * merely has no manifest comes back readable with hasManifest false.
 */
#include "base/pe_manifest.h"

#include <cstdint>
#include <vector>

namespace base {

namespace {

constexpr std::uint32_t kResourceManifest = 24;  // RT_MANIFEST
constexpr std::uint32_t kProgramManifestId = 1;  // CREATEPROCESS_MANIFEST_RESOURCE_ID
constexpr std::uint32_t kMaxHeaderOffset = 1u << 20;
constexpr std::uint16_t kMaxSections = 96;  // as Windows' loader allows
constexpr std::uint32_t kMaxEntries = 4096;

struct Section {
  std::uint32_t address, virtualSize, rawSize, rawOffset;
};

std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t U32(const unsigned char* p) {
  // Each byte is widened before its shift, so a high byte of 0x80 or more does not run into an
  // int's sign.
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Reads from the file within its size. FileOffset finds nothing until sections_ has been filled
// from the section table. The file is held by reference and must outlive the reader.
class Reader {
 public:
  explicit Reader(InputFile& file) : file_(file) {}

  bool Read(std::uint64_t offset, void* data, std::size_t size) {
    // The size is compared with what is left after offset, because offset + size could wrap
    // around.
    return offset <= file_.Size() && size <= file_.Size() - offset &&
           file_.ReadAt(offset, data, size);
  }

  // A virtual address inside the image: where its `size` bytes lie in the file.
  bool FileOffset(std::uint32_t rva, std::uint32_t size, std::uint64_t& offset) const {
    for (const Section& s : sections_) {
      if (rva < s.address) continue;
      std::uint64_t into = rva - s.address;
      // The raw size is the limit, since memory beyond it has no bytes in the file. With a section
      // at address 0x1000 and raw offset 0x400, rva 0x1010 gives into 0x10 and offset 0x410.
      if (into + size > s.rawSize) continue;
      offset = std::uint64_t{s.rawOffset} + into;
      return true;
    }
    return false;
  }

  std::vector<Section> sections_;

 private:
  InputFile& file_;
};

ProgramManifest Fault(ProgramManifest result, const char* why) {
  result.readable = false;
  result.hasManifest = false;
  result.manifest.clear();
  result.fault = why;
  return result;
}

}  // namespace

ProgramManifest ReadProgramManifest(InputFile& file) {
  ProgramManifest result;
  Reader reader(file);
  unsigned char dos[64];
  if (!reader.Read(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z')
    return Fault(result, "not a program (no MZ header)");
  const std::uint32_t pe = U32(dos + 0x3C);
  unsigned char head[24];
  if (pe > kMaxHeaderOffset || !reader.Read(pe, head, sizeof head) || head[0] != 'P' ||
      head[1] != 'E' || head[2] != 0 || head[3] != 0)
    return Fault(result, "not a PE program (no PE header)");
  const std::uint16_t sectionCount = U16(head + 6);
  const std::uint16_t optionalSize = U16(head + 20);
  if (sectionCount > kMaxSections) return Fault(result, "too many sections");
  std::vector<unsigned char> optional(optionalSize);
  if (optionalSize < 2 || !reader.Read(pe + 24, optional.data(), optional.size()))
    return Fault(result, "optional header cut short");
  const std::uint16_t magic = U16(optional.data());
  if (magic != 0x10B && magic != 0x20B) return Fault(result, "unknown optional header");
  result.is64 = magic == 0x20B;
  // PE32+ has wider fields ahead of the directory count, so it lies at 108 rather than 92.
  const std::size_t countAt = result.is64 ? 108 : 92;
  const std::size_t directoriesAt = countAt + 4;
  if (optional.size() < directoriesAt) return Fault(result, "optional header cut short");
  const std::uint32_t directoryCount = U32(optional.data() + countAt);
  // The resource directory is the third; a program without one has no manifest.
  std::uint32_t resourceRva = 0, resourceSize = 0;
  if (directoryCount > 2 && optional.size() >= directoriesAt + 3 * 8) {
    // Two entries of 8 bytes come first, hence 16 for the address and 20 for the size.
    resourceRva = U32(optional.data() + directoriesAt + 16);
    resourceSize = U32(optional.data() + directoriesAt + 20);
  }
  std::vector<unsigned char> table(std::size_t{sectionCount} * 40);
  if (!reader.Read(std::uint64_t{pe} + 24 + optionalSize, table.data(), table.size()))
    return Fault(result, "section table cut short");
  for (std::uint16_t i = 0; i < sectionCount; ++i) {
    const unsigned char* s = table.data() + i * 40;
    reader.sections_.push_back({U32(s + 12), U32(s + 8), U32(s + 16), U32(s + 20)});
  }
  result.readable = true;
  if (resourceRva == 0 || resourceSize == 0) return result;

  // The resources: a tree of three levels (type, name, language); offsets
  // are from the tree's start and must stay inside it.
  std::uint64_t base = 0;
  // The whole tree must lie in one section, which lets the code below add tree offsets to base.
  if (!reader.FileOffset(resourceRva, resourceSize, base))
    return Fault(result, "resources outside the file");
  // The entry of `id` in the directory at `at` (the first when id is 0):
  // its offset field. A directory cut short or beyond the tree is damage.
  enum class Found { Yes, No, Damaged };
  auto find = [&](std::uint32_t at, std::uint32_t id, std::uint32_t& target) {
    unsigned char dir[16];
    if (std::uint64_t{at} + 16 > resourceSize || !reader.Read(base + at, dir, sizeof dir))
      return Found::Damaged;
    const std::uint32_t count = std::uint32_t{U16(dir + 12)} + U16(dir + 14);
    if (count > kMaxEntries || std::uint64_t{at} + 16 + std::uint64_t{count} * 8 > resourceSize)
      return Found::Damaged;
    for (std::uint32_t i = 0; i < count; ++i) {
      unsigned char entry[8];
      if (!reader.Read(base + at + 16 + i * 8, entry, sizeof entry)) return Found::Damaged;
      const std::uint32_t name = U32(entry);
      if (id != 0 && name != id) continue;  // a named entry has the high bit: never an id
      target = U32(entry + 4);
      return Found::Yes;
    }
    return Found::No;
  };
  // The next level's directory: only forward, so no loop.
  auto subdirectory = [&](std::uint32_t at, std::uint32_t id, std::uint32_t& next) {
    std::uint32_t target = 0;
    Found found = find(at, id, target);
    if (found != Found::Yes) return found;
    next = target & 0x7FFFFFFFu;
    // The high bit marks a directory; at the upper two levels anything else is damage.
    if (!(target & 0x80000000u) || next <= at) return Found::Damaged;
    return Found::Yes;
  };
  std::uint32_t names = 0, languages = 0, leaf = 0;
  Found typed = subdirectory(0, kResourceManifest, names);
  if (typed == Found::Damaged) return Fault(result, "resources damaged");
  if (typed == Found::No) return result;
  Found named = subdirectory(names, kProgramManifestId, languages);
  if (named == Found::Damaged) return Fault(result, "resources damaged");
  if (named == Found::No) return result;
  // At the language level the entry must be data, with the high bit clear, and a directory with no
  // entry is damage.
  if (find(languages, 0, leaf) != Found::Yes || (leaf & 0x80000000u) || leaf <= languages)
    return Fault(result, "resources damaged");
  unsigned char data[16];
  if (std::uint64_t{leaf} + 16 > resourceSize || !reader.Read(base + leaf, data, sizeof data))
    return Fault(result, "resources damaged");
  // Unlike the offsets in the tree, this address is a virtual one and goes through the section
  // table again.
  const std::uint32_t rva = U32(data), size = U32(data + 4);
  std::uint64_t offset = 0;
  // The limit comes before the assign, so a size field near 4 GB costs no memory.
  if (size > kMaxManifestSize) return Fault(result, "manifest too large");
  if (!reader.FileOffset(rva, size, offset)) return Fault(result, "manifest outside the file");
  result.manifest.assign(size, '\0');
  // An empty resource still counts as a manifest, with empty text.
  if (size && !reader.Read(offset, result.manifest.data(), size))
    return Fault(result, "manifest cut short");
  result.hasManifest = true;
  return result;
}

bool RequestsExecutionLevel(std::string_view manifest) {
  std::string text;
  // Characters whose high byte is not zero become a question mark, so one search serves both
  // encodings.
  if (manifest.size() >= 2 && static_cast<unsigned char>(manifest[0]) == 0xFF &&
      static_cast<unsigned char>(manifest[1]) == 0xFE) {
    // UTF-16 (little-endian): the element's name is plain ASCII.
    for (std::size_t i = 2; i + 1 < manifest.size(); i += 2)
      text += manifest[i + 1] == 0 ? manifest[i] : '?';
  } else {
    text.assign(manifest);
  }
  // The element itself, with or without a namespace prefix, never a word in a comment's text.
  for (std::size_t at = text.find("requestedExecutionLevel"); at != std::string::npos;
       at = text.find("requestedExecutionLevel", at + 1)) {
    // Walks back to the start of the word: <asmv3:requestedExecutionLevel ends at the bracket and
    // counts, while a blank before the name ends the walk and the search goes on.
    std::size_t before = at;
    while (before > 0 && text[before - 1] != '<' && text[before - 1] != ' ' &&
           text[before - 1] != '\n' && text[before - 1] != '\t' && text[before - 1] != '\r')
      --before;
    if (before > 0 && text[before - 1] == '<') return true;
  }
  return false;
}

}  // namespace base
