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
#include <cstdint>
#include <string>
#include <vector>

namespace integration {

struct JournalEntry {
  enum class Kind {
    Replace,  // new content for the file (which may or may not exist)
    Remove,   // the file goes
  };
  Kind kind = Kind::Replace;
  std::string path;      // below the game's root
  bool existed = false;  // the file was there before
  // The new content (Replace), in the commit only.
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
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
// before the first file kept aside is deleted, or a damaged new one is
// written again). A run cut off then goes on the same way.
inline constexpr const char* kUndoName = "System\\InstallOstvane.undo";
inline constexpr const char* kDoneName = "System\\InstallOstvane.done";
// Where a new file waits for its rename, and where a replaced or removed
// file waits until the end.
inline constexpr const char* kNewSuffix = ".ostvane-new";
inline constexpr const char* kOldSuffix = ".ostvane-old";

// The journal's text; with `commit`, the commit file's (with sizes and CRCs).
std::string JournalText(const Journal& journal, bool commit);
// Reads either file's text; `journal.committed` tells which it was. False,
// with the reason, for a file that is not whole or names anything outside
// the game's folder: it is outside input.
bool ReadJournalText(const std::string& text, Journal& journal, std::string& why);

// The CRC this journal keeps of a file's bytes.
std::uint32_t ContentCrc(std::uint32_t sum, const void* data, std::size_t size);

}  // namespace integration
