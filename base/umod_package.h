#pragma once
// The game's package format (.umod): file contents, then a directory, then a
// 20-byte trailer. Read from any file of any size without loading it whole;
// everything in it is outside input, checked before it is believed.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/input_file.h"
#include "base/umod_crc.h"

namespace base {

struct UmodEntry {
  std::string name;  // relative to the game's root, backslashes, UTF-8
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
  std::uint32_t flags = 0;
};

enum class UmodFault {
  None,
  TooSmall,     // shorter than a trailer
  NotAPackage,  // no package trailer at its end
  WrongSize,    // the trailer's size is not the file's: truncated or grown
  WrongVersion,
  WrongCrc,      // a byte changed on the way
  BadDirectory,  // the directory does not parse or leaves the file
  TooMany,       // counts or lengths past sane bounds
  EntryOutside,  // an entry's bytes lie outside the content part
  BadName,       // absolute, a drive, a colon, "..", a device name...
  DuplicateName,
  NoManifest,  // no System\Manifest.ini
  Unreadable,  // the system could not read it
  Stopped,     // the caller asked to stop before the check was through
};

struct UmodPackage {
  std::vector<UmodEntry> entries;
  std::uint64_t contentSize = 0;  // where the directory starts
  std::uint64_t bodySize = 0;     // everything before the trailer, which the CRC covers
  std::uint32_t crc = 0;          // as the trailer records it
  // The entry of that name (any case), or nullptr. Looked up by its folded
  // name in `byName`, which ReadUmod builds: a package of 65,536 entries
  // is planned in n log n, not n squared.
  const UmodEntry* Find(const std::string& name) const;
  std::vector<std::pair<std::string, std::size_t>> byName;  // folded name, index; sorted
};

struct UmodCheck {
  UmodFault fault = UmodFault::None;
  std::string detail;  // for the log: which entry or field
  bool ok() const { return fault == UmodFault::None; }
};

inline constexpr std::uint32_t kUmodMagic = 0x9FE3C5A3u;
inline constexpr std::size_t kUmodTrailerSize = 20;
inline constexpr std::uint32_t kUmodMaxEntries = 65536;
inline constexpr std::uint32_t kUmodMaxNameLength = 1024;
// The longest path below the game's folder a name may become.
inline constexpr std::size_t kUmodMaxPathLength = 240;
inline constexpr std::uint64_t kUmodMaxDirectorySize = 8u << 20;

// Reads and checks the whole package: trailer, CRC over every byte before
// it, directory, every entry's place and name, the manifest's presence.
// Without `checkCrc` all but the CRC, which a caller that reads every byte
// anyway (the install) checks with UmodCrc as it goes.
UmodCheck ReadUmod(InputFile& file, UmodPackage& package, bool checkCrc = true);
// The CRC pass alone, for a package read without it; `keepGoing`, asked
// between chunks, stops it (UmodFault::Stopped).
UmodCheck CheckUmodCrc(InputFile& file, const UmodPackage& package,
                       const std::function<bool()>& keepGoing = nullptr);

// Whether a name from a package may become a path below the game's folder:
// relative, no drive, colon, "." or ".." part, no device name, no short-name
// alias (a "~" and a digit), no character Windows refuses in a name. `path`
// gets it with backslashes.
bool SafeRelativeName(const std::string& name, std::string& path);
// A path this program wrote itself: safe, and already in that form.
bool IsSafeRelativePath(const std::string& path);

// What the player is told about a package that failed its check.
std::string UmodFaultText(const std::string& fileName, UmodFault fault);

}  // namespace base
