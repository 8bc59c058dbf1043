#pragma once
// The journal of a change to a game's folder (an install or a removal),
// written and flushed before the first file of the game is touched, so that a
// run killed at any moment can be brought to exactly before or exactly after.
//
// Two files in the game's System folder, each written whole under a
// temporary name, flushed, then renamed into place:
//  - InstallOstvane.journal: what is about to change (before anything does);
//  - InstallOstvane.commit: the same and the size and CRC of every new file,
//    once all are written (before the first rename). Its presence is the
//    point of no return; it goes last, so that whatever is cut off, what
//    is left of the two tells what to do.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/input_file.h"
#include "base/umod_package.h"

namespace integration {

struct JournalEntry {
  enum class Kind {
    Replace,  // new content for the file (which may or may not exist)
    Remove,   // the file goes
  };
  Kind kind = Kind::Replace;
  std::string path;      // below the game's root
  bool existed = false;  // the file was there before
  // The new content (Replace), in the commit only. For a Remove with
  // `known`, the content the file was found to hold when the change was
  // planned: such a file stays in place until the change is whole, then
  // goes, without being kept aside first. (Commits without them keep every
  // removed file aside, and are read as before.)
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
  bool known = false;
};

struct Journal {
  std::string operation;    // "install" or "remove"
  std::string product;      // the package's product
  std::string packagePath;  // where the package was read from
  std::uint32_t packageCrc = 0;
  std::vector<std::string> newFolders;  // made by the run, parents first
  std::vector<JournalEntry> entries;
  bool committed = false;  // the commit file is there and whole
};

inline constexpr const char* kJournalName = "System\\InstallOstvane.journal";
inline constexpr const char* kCommitName = "System\\InstallOstvane.commit";
// Beside the commit, the way the change goes once it may no longer turn:
// undone (written before the first file is put back), or completed (written
// once every new file is in place, before the first file kept aside is
// deleted). A run cut off then goes on the same way; after the done mark,
// only what was kept aside is left to delete.
inline constexpr const char* kUndoName = "System\\InstallOstvane.undo";
inline constexpr const char* kDoneName = "System\\InstallOstvane.done";
// Where a new file waits for its rename, and where a replaced or removed
// file waits until the end.
inline constexpr const char* kNewSuffix = ".ostvane-new";
inline constexpr const char* kOldSuffix = ".ostvane-old";

// What one change holds at most: a package's files (base::kUmodMaxEntries),
// the ini files it edits and the record; as many folders it makes. Its paths
// are at most base::kUmodMaxPathLength bytes, the product and the package's
// path at most kMaxJournalText (a Windows path, 32,767 UTF-16 units, in UTF-8).
inline constexpr std::size_t kMaxJournalEntries = 70000;
inline constexpr std::size_t kMaxJournalFolders = 70000;
inline constexpr std::size_t kMaxJournalText = 3 * 32767;
// The longest line those allow ("package", its path and CRC) and the largest
// file: the two first lines, product, package, the folders, the entries
// (a size of up to 19 digits and a CRC), the end. Nothing larger is read.
inline constexpr std::size_t kMaxJournalLine = 8 + kMaxJournalText + 1 + 10;
inline constexpr std::uint64_t kMaxJournalSize =
    25 + 18 + (8 + kMaxJournalText + 1) + kMaxJournalLine + 1 +
    std::uint64_t{kMaxJournalFolders} * (7 + base::kUmodMaxPathLength + 1) +
    std::uint64_t{kMaxJournalEntries} * (8 + base::kUmodMaxPathLength + 8 + 20 + 11 + 1) + 15;
// How much of the file is read at once.
inline constexpr std::size_t kJournalChunk = 64 * 1024;

// Whether the journal of this change stays within those bounds, so that the
// next run can read it back: a change that does not is not to be begun.
bool JournalFits(const Journal& journal);

// The journal's text; with `commit`, the commit file's (with sizes and CRCs).
std::string JournalText(const Journal& journal, bool commit);
// Reads either file, a line at a time, `chunk` bytes at a time;
// `journal.committed` tells which it was. False, with the reason, for a file
// larger than any journal, not whole, with a line out of its place or too
// long, or naming anything outside the game's folder: it is outside input.
bool ReadJournal(base::InputFile& file, Journal& journal, std::string& why,
                 std::size_t chunk = kJournalChunk);
// The same from bytes in memory.
bool ReadJournalText(const std::string& text, Journal& journal, std::string& why);

// The CRC this journal keeps of a file's bytes.
std::uint32_t ContentCrc(std::uint32_t sum, const void* data, std::size_t size);

}  // namespace integration
