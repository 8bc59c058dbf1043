/*
 * Checks a .umod package from its end backwards and turns its directory into a list of named
 * entries. ReadUmod takes the trailer first, since that tells where the directory starts, then
 * runs the CRC pass if asked, loads the directory and parses it through DirectoryReader. Each name
 * passes SafeRelativeName before its entry is kept, and the folded names are sorted so that
 * duplicates end up side by side and Find can search by halves. The first problem ends the reading
 * with a UmodCheck, whose fault UmodFaultText turns into a message.
 */
#include "base/umod_package.h"
#include "base/texts.h"

#include <algorithm>
#include <cstring>

#include "base/case_fold.h"
#include "base/text_encoding.h"

namespace base {

namespace {

std::uint32_t Le32(const unsigned char* p) {
  // Each byte is widened before its shift: as a plain int, 0x80 or more moved up 24 places would
  // run into the sign bit.
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Reads the directory from memory, bounded by its end.
class DirectoryReader {
 public:
  DirectoryReader(const std::string& bytes) : bytes_(bytes) {}
  bool Byte(unsigned char& b) {
    if (pos_ >= bytes_.size()) return false;
    b = static_cast<unsigned char>(bytes_[pos_++]);
    return true;
  }
  // The engine's compact index: sign and 6 bits, then 7 bits a byte.
  bool Compact(std::int64_t& value) {
    // The bytes 0x41 0x02 read as 129: the first gives 1 with "more" set, the second adds 2 << 6.
    unsigned char b;
    if (!Byte(b)) return false;
    bool negative = b & 0x80;
    bool more = b & 0x40;
    std::int64_t v = b & 0x3f;
    for (int shift = 6; more; shift += 7) {
      // Shifts of 6, 13, 20 and 27 are allowed, so a value takes at most five bytes and stays
      // below 2^34, which leaves the negation below no way to overflow.
      if (shift > 27 || !Byte(b)) return false;
      v |= static_cast<std::int64_t>(b & 0x7f) << shift;
      more = b & 0x80;
    }
    value = negative ? -v : v;
    return true;
  }
  bool U32(std::uint32_t& value) {
    // pos_ stays at or below the size, so this subtraction cannot wrap, whereas pos_ + n could for
    // a huge n.
    if (bytes_.size() - pos_ < 4) return false;
    value = Le32(reinterpret_cast<const unsigned char*>(bytes_.data() + pos_));
    pos_ += 4;
    return true;
  }
  bool Bytes(std::size_t n, std::string& out) {
    if (bytes_.size() - pos_ < n) return false;
    out = bytes_.substr(pos_, n);
    pos_ += n;
    return true;
  }
  bool AtEnd() const { return pos_ == bytes_.size(); }

 private:
  // A reference, not a copy: the string must outlive the reader.
  const std::string& bytes_;
  std::size_t pos_ = 0;
};

bool DeviceName(const std::string& part) {
  // The name counts up to its first dot, so "nul.txt" is refused like "NUL"; without a dot, find
  // gives npos and the whole part is taken.
  std::string stem = part.substr(0, part.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  static const char* const kDevices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1",   "COM2",
                                         "COM3", "COM4", "COM5", "COM6", "COM7",   "COM8",
                                         "COM9", "LPT1", "LPT2", "LPT3", "LPT4",   "LPT5",
                                         "LPT6", "LPT7", "LPT8", "LPT9", "CONIN$", "CONOUT$"};
  for (const char* device : kDevices)
    if (EqualNoCase(stem, device)) return true;
  // Windows reserves COM and LPT with a superscript digit too.
  for (const char* port : {"COM", "LPT"})
    for (const char* digit : {"\xc2\xb9", "\xc2\xb2", "\xc2\xb3"})
      if (EqualNoCase(stem, std::string(port) + digit)) return true;
  return false;
}

// "PROGRA~1": a short name, which may be another file's second name.
bool ShortNameAlias(const std::string& part) {
  std::size_t tilde = part.find('~');
  return tilde != std::string::npos && tilde + 1 < part.size() && part[tilde + 1] >= '0' &&
         part[tilde + 1] <= '9';
}

}  // namespace

bool SafeRelativeName(const std::string& name, std::string& path) {
  path.clear();
  // The limit holds for the result too, since each separator is replaced by exactly one backslash.
  if (name.empty() || name.size() > kUmodMaxPathLength) return false;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = name.find_first_of("\\/", start);
    std::string part = name.substr(start, end == std::string::npos ? end : end - start);
    // A leading, doubled or trailing separator shows up as an empty part. That test also has to
    // come before part.back() below, which needs at least one character.
    if (part.empty() || part == "." || part == ".." || DeviceName(part) || ShortNameAlias(part))
      return false;
    // Windows drops a trailing dot or blank, so two names could be one file.
    if (part.back() == '.' || part.back() == ' ') return false;
    // Unsigned, or the bytes of UTF-8 characters beyond ASCII could be negative and fail as
    // control characters. A NUL is caught by the first test; strchr would match it as the end of
    // its list.
    for (unsigned char c : part)
      if (c < 0x20 || std::strchr("<>:\"|?*", c)) return false;
    // Built part by part, so after a refusal `path` may hold the parts accepted so far; only a
    // true result makes it usable.
    path += (path.empty() ? "" : "\\") + part;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

bool IsSafeRelativePath(const std::string& path) {
  std::string checked;
  // "System/Core.u" passes the first test but comes back as "System\Core.u", so the comparison
  // refuses it.
  return SafeRelativeName(path, checked) && checked == path;
}

const UmodEntry* UmodPackage::Find(const std::string& name) const {
  std::string key = FoldedName(name);
  // Needs byName sorted by folded name; the index beside the name leads to the entry.
  auto found =
      std::lower_bound(byName.begin(), byName.end(), key,
                       [](const auto& item, const std::string& k) { return item.first < k; });
  // Points into `entries`, so it holds only until that vector changes.
  return found != byName.end() && found->first == key ? &entries[found->second] : nullptr;
}

UmodCheck CheckUmodCrc(InputFile& file, const UmodPackage& package,
                       const std::function<bool()>& keepGoing) {
  // The sum is carried from chunk to chunk, so memory use stays at 64 KiB whatever the package's
  // size.
  std::uint32_t sum = kUmodCrcStart;
  std::vector<unsigned char> chunk(1 << 16);
  for (std::uint64_t at = 0; at < package.bodySize;) {
    std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), package.bodySize - at));
    // Asked before each read, the first included; an empty function means the pass runs through.
    if (keepGoing && !keepGoing()) return {UmodFault::Stopped, "stopped"};
    if (!file.ReadAt(at, chunk.data(), n)) return {UmodFault::Unreadable, "content"};
    sum = UmodCrc(sum, chunk.data(), n);
    at += n;
  }
  // UmodCrc leaves out the final complement, so it is applied here, once, after the last chunk.
  if (~sum != package.crc) return {UmodFault::WrongCrc, "CRC"};
  return {};
}

// A fault can leave `package` partly filled, so its contents count only when the result is ok().
UmodCheck ReadUmod(InputFile& file, UmodPackage& package, bool checkCrc) {
  package = UmodPackage{};
  std::uint64_t size = file.Size();
  // Must come before the subtraction below, which would wrap for a file shorter than the trailer.
  if (size < kUmodTrailerSize) return {UmodFault::TooSmall, "size " + std::to_string(size)};
  unsigned char trailer[kUmodTrailerSize];
  if (!file.ReadAt(size - kUmodTrailerSize, trailer, sizeof trailer))
    return {UmodFault::Unreadable, "trailer"};
  if (Le32(trailer) != kUmodMagic) return {UmodFault::NotAPackage, "no package trailer"};
  std::uint32_t directory = Le32(trailer + 4), recorded = Le32(trailer + 8),
                version = Le32(trailer + 12), crc = Le32(trailer + 16);
  // The recorded size has 32 bits and the real one 64, so a file of 4 GiB or more cannot match.
  if (recorded != size)
    return {UmodFault::WrongSize, "trailer says " + std::to_string(recorded) + " bytes, file has " +
                                      std::to_string(size)};
  if (version != 1) return {UmodFault::WrongVersion, "version " + std::to_string(version)};
  std::uint64_t body = size - kUmodTrailerSize;
  // Keeps body - directory from wrapping further down. A directory that starts right at the
  // trailer passes here but then fails for want of a count.
  if (directory > body) return {UmodFault::BadDirectory, "directory past the trailer"};

  package.bodySize = body;
  package.crc = crc;
  if (checkCrc) {
    // Relies on bodySize and crc, which is why they are set before this.
    UmodCheck sum = CheckUmodCrc(file, package);
    if (!sum.ok()) return sum;
  }

  std::uint64_t directorySize = body - directory;
  // Far more than any package's index needs; read into memory whole.
  if (directorySize > kUmodMaxDirectorySize)
    return {UmodFault::TooMany, "directory of " + std::to_string(directorySize) + " bytes"};
  std::string bytes(static_cast<std::size_t>(directorySize), '\0');
  if (!file.ReadAt(directory, bytes.data(), bytes.size()))
    return {UmodFault::Unreadable, "directory"};
  DirectoryReader reader(bytes);
  std::int64_t count = 0;
  // A compact index carries a sign, so a negative count can be written and has to be refused.
  if (!reader.Compact(count) || count < 0) return {UmodFault::BadDirectory, "count"};
  if (count > kUmodMaxEntries) return {UmodFault::TooMany, std::to_string(count) + " entries"};
  package.contentSize = directory;
  for (std::int64_t i = 0; i < count; ++i) {
    std::int64_t length = 0;
    // The length includes the closing NUL, so 1 is the least, and raw.back() below has a character
    // to look at.
    if (!reader.Compact(length) || length < 1) return {UmodFault::BadDirectory, "name length"};
    if (length > kUmodMaxNameLength)
      return {UmodFault::TooMany, "a name of " + std::to_string(length) + " bytes"};
    std::string raw;
    UmodEntry entry;
    // The order matters: Bytes must fill `raw` before its last character is tested, and the three
    // numbers follow the name in just this sequence.
    if (!reader.Bytes(static_cast<std::size_t>(length), raw) || raw.back() != '\0' ||
        !reader.U32(entry.offset) || !reader.U32(entry.size) || !reader.U32(entry.flags))
      return {UmodFault::BadDirectory, "entry " + std::to_string(i)};
    raw.pop_back();
    if (raw.find('\0') != std::string::npos) return {UmodFault::BadName, "a name with a NUL"};
    // The name is converted first, so that the checks and the length limit apply to the UTF-8 text
    // that is kept.
    std::string shown = FromWindows1252(raw);
    if (!SafeRelativeName(shown, entry.name)) return {UmodFault::BadName, "\"" + shown + "\""};
    // Added in 64 bits: an offset of 0xFFFFFFFF with a size of 2 would wrap to 1 in 32 bits and
    // seem to fit.
    if (std::uint64_t{entry.offset} + entry.size > directory)
      return {UmodFault::EntryOutside, entry.name};
    package.byName.emplace_back(FoldedName(entry.name), package.entries.size());
    package.entries.push_back(std::move(entry));
  }
  if (!reader.AtEnd()) return {UmodFault::BadDirectory, "bytes after the last entry"};
  // Equal names are ordered by index, so the second of a pair, reported below, is the later one in
  // the directory.
  std::sort(package.byName.begin(), package.byName.end());
  auto twice = std::adjacent_find(package.byName.begin(), package.byName.end(),
                                  [](const auto& a, const auto& b) { return a.first == b.first; });
  if (twice != package.byName.end())
    return {UmodFault::DuplicateName, package.entries[std::next(twice)->second].name};
  // Find searches by halves, so this has to wait until the names are sorted.
  if (!package.Find("System\\Manifest.ini")) return {UmodFault::NoManifest, "System\\Manifest.ini"};
  return {};
}

// Faults in names, places or amounts share one text, a failed read has its own, and None gives an
// empty string.
std::string UmodFaultText(const std::string& fileName, UmodFault fault) {
  switch (fault) {
    case UmodFault::None:
      return std::string();
    case UmodFault::Unreadable:
      return Format(TextId::PackageUnreadable, {fileName});
    case UmodFault::BadName:
    case UmodFault::DuplicateName:
    case UmodFault::EntryOutside:
    case UmodFault::TooMany:
      return Format(TextId::PackageOutside, {fileName});
    default:
      break;
  }
  return Format(TextId::PackageDamaged, {fileName});
}

}  // namespace base
