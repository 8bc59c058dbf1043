#pragma once
// A change to a game's folder that is whole or not at all, even when the
// program is killed or the power goes at any moment: journaled first (see
// journal.h), new files written under temporary names and flushed where
// they hold the player's or the game's data, then renamed into place, the
// files they replace or that go kept aside until the end.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "integration/package/journal.h"
#include "platform/file_system.h"
#include "platform/log.h"

namespace integration {

class Transaction {
 public:
  static constexpr std::size_t kRefused = static_cast<std::size_t>(-1);

  // `header`: the operation, product and package, for the journal.
  Transaction(platform::FileSystem& fs, platform::Log& log, std::string gameDir, Journal header);
  // Rolls back whatever Begin started and Commit did not finish.
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Before Begin: what the change is made of, paths below the game's root.
  // A path may be named once (as Windows compares names); kRefused, with the
  // reason in failure(), the second time.
  std::size_t PlanReplace(const std::string& path);
  // With `known`, the size and CRC the file was just found to hold (see
  // JournalEntry::known): it is not kept aside.
  std::size_t PlanRemove(const std::string& path, const JournalEntry* known = nullptr);
  void PlanFolder(const std::string& path);

  // Refuses to start over a file an earlier run kept aside (its only copy
  // may be that one), writes the journal, makes the folders.
  bool Begin();
  // The new content of a planned file, under its temporary name.
  std::unique_ptr<platform::OutputFile> CreateNew(std::size_t index);
  // CreateNew's file is written, flushed and closed: its size and CRC for
  // the commit; it takes the attributes of the file it replaces.
  bool Written(std::size_t index, std::uint64_t size, std::uint32_t crc);
  // The whole new content at once, flushed: the player's and the game's data.
  bool WriteNew(std::size_t index, const std::string& bytes);
  // Everything into place. False when it could not be: then everything is
  // back as it was, or (rollbackFailed) the journal stays for the next run.
  // True with leftOver() when the change is whole but a file kept aside
  // could not be deleted: the journal stays, and the next run deletes it.
  bool Commit();
  const std::string& leftOver() const { return leftOver_; }

  // Rolls back now what Begin started (the destructor would, later).
  void Abandon() {
    if (begun_ && !done_ && !rollbackFailed_) RollBackNow();
  }

  bool Fail(const std::string& file, const std::string& why);
  const std::string& failure() const { return failure_; }
  bool rollbackFailed() const { return rollbackFailed_; }
  std::string Full(const std::string& path) const;

 private:
  std::size_t Plan(JournalEntry::Kind kind, const std::string& path);
  void RollBackNow();

  platform::FileSystem& fs_;
  platform::Log& log_;
  std::string gameDir_;
  Journal journal_;
  std::vector<std::string> plannedFolders_;
  std::set<std::string> plannedFolderKeys_;  // folded
  std::set<std::string> keys_;               // the folded targets
  std::vector<std::uint32_t> attributes_;    // of each entry's file before, by index
  std::string leftOver_;
  bool begun_ = false;
  bool done_ = false;
  bool rollbackFailed_ = false;
  std::string failure_;
};

// The states a killed run can leave, put right from the journal alone.
// Each is false, with the file and the reason in `failure`, when it cannot be.
bool RollBack(platform::FileSystem& fs, const std::string& gameDir, const Journal& journal,
              platform::Log& log, std::string& failure);
// With `leftOver`, a file kept aside that cannot be deleted is named there
// and the change counts as whole (the journal stays for the next run to
// delete it); without, that is a failure.
bool RollForward(platform::FileSystem& fs, const std::string& gameDir, const Journal& journal,
                 platform::Log& log, std::string& failure, std::string* leftOver = nullptr);
// The end of a change whose every new file is in place (the done mark is
// written): what was kept aside goes, then the journal. What stands in the
// game is no longer looked at: the player and the game may have changed it
// since.
bool FinishForward(platform::FileSystem& fs, const std::string& gameDir, const Journal& journal,
                   platform::Log& log, std::string& failure, std::string* leftOver = nullptr);
// Whether every file the rollback needs is still there.
bool CanRollBack(platform::FileSystem& fs, const std::string& gameDir, const Journal& journal);
// The new content of a Replace entry, at its temporary name or in place:
// the path it is at, and whether it holds the bytes the commit names.
bool NewContentWhole(platform::FileSystem& fs, const std::string& gameDir,
                     const JournalEntry& entry, std::string* at = nullptr);
// Whether the file holds exactly `size` bytes that sum to `crc` (as the
// journal sums them).
bool FileHolds(platform::FileSystem& fs, const std::string& path, std::uint64_t size,
               std::uint32_t crc);
// Removes the journal files and leftovers of them, the one that tells
// what to do last: after a change made whole, the commit; after one undone,
// the journal.
void ForgetJournal(platform::FileSystem& fs, const std::string& gameDir, platform::Log& log,
                   bool undone = false);
// Writes one of the marks of the way a change goes (kUndoName, kDoneName),
// unless it is there; false, with the reason, when it cannot be.
bool Mark(platform::FileSystem& fs, const std::string& gameDir, const char* name,
          std::string& failure);
// Deletes a file of this change, read-only or not.
bool RemoveOurs(platform::FileSystem& fs, const std::string& path);
// Writes `bytes` to `path` whole: under its temporary name, flushed, renamed.
bool WriteWholeFile(platform::FileSystem& fs, const std::string& path, const std::string& bytes,
                    std::string& why);

}  // namespace integration
