#include "integration/package/transaction.h"

#include <algorithm>
#include <set>
#include <vector>

#include "base/case_fold.h"
#include "base/paths.h"
#include "base/texts.h"
#include "base/umod_crc.h"

namespace integration {

namespace {

using Kind = JournalEntry::Kind;

std::string Fresh(const std::string& full) { return full + kNewSuffix; }
std::string Old(const std::string& full) { return full + kOldSuffix; }

bool Rename(platform::FileSystem& fs, const std::string& from, const std::string& to,
            platform::Log& log, std::string& failure) {
  std::string why;
  if (fs.RenameFile(from, to, why)) return true;
  log.Write("rename \"" + from + "\" to \"" + to + "\": FAILED, " + why);
  if (failure.empty())
    failure = base::English(base::TextId::ReasonOf,
                            {to, why.empty() ? base::English(base::TextId::CannotBeRenamed) : why});
  return false;
}

bool Remove(platform::FileSystem& fs, const std::string& path, platform::Log& log,
            std::string& failure) {
  if (RemoveOurs(fs, path)) return true;
  log.Write("remove \"" + path + "\": FAILED");
  if (failure.empty())
    failure =
        base::English(base::TextId::ReasonOf, {path, base::English(base::TextId::CannotBeRemoved)});
  return false;
}

// Folders a removed file leaves empty go too, but not the game's own
// folders right below its root (Maps, Music...), which may just be empty.
void RemoveEmptyFoldersAbove(platform::FileSystem& fs, const std::string& gameDir,
                             const std::string& full, platform::Log& log) {
  for (std::string folder = base::TextBeforeLastBackslash(full);
       base::TextBeforeLastBackslash(folder).size() > gameDir.size() && fs.FolderExists(folder) &&
       fs.RemoveEmptyFolder(folder);
       folder = base::TextBeforeLastBackslash(folder))
    log.Write("remove empty folder \"" + folder + "\": done");
}

bool Finish(platform::FileSystem& fs, const std::string& gameDir, const Journal& journal,
            platform::Log& log, std::string& failure, std::string* leftOver, bool resumed);
bool Forward(platform::FileSystem& fs, const std::string& gameDir, const Journal& journal,
             platform::Log& log, std::string& failure, std::string* leftOver, bool planned);

}  // namespace

bool RemoveOurs(platform::FileSystem& fs, const std::string& path) {
  // A read-only file (the player's protected settings, a file copied from a
  // CD) is taken as any other: the system deletes none of those.
  std::optional<std::uint32_t> attributes = fs.Attributes(path);
  std::string why;
  if (attributes && (*attributes & platform::kReadOnlyAttribute))
    fs.SetAttributes(path, *attributes & ~platform::kReadOnlyAttribute, why);
  return fs.RemoveFile(path);
}

bool Mark(platform::FileSystem& fs, const std::string& gameDir, const char* name,
          std::string& failure) {
  std::string path = base::JoinPath(gameDir, name), why;
  if (fs.FileExists(path) || WriteWholeFile(fs, path, "InstallOstvane\n", why)) return true;
  if (failure.empty())
    failure =
        base::English(base::TextId::ReasonOf,
                      {path, why.empty() ? base::English(base::TextId::CannotBeWritten) : why});
  return false;
}

bool WriteWholeFile(platform::FileSystem& fs, const std::string& path, const std::string& bytes,
                    std::string& why) {
  std::string temporary = Fresh(path);
  if (fs.FileExists(temporary)) RemoveOurs(fs, temporary);
  auto out = fs.CreateNewFile(temporary, why);
  if (!out) return false;
  bool ok = out->Write(bytes.data(), bytes.size(), why) && out->Flush(why) && out->Finish(why);
  out.reset();
  if (ok && fs.RenameFile(temporary, path, why)) return true;
  RemoveOurs(fs, temporary);
  return false;
}

void ForgetJournal(platform::FileSystem& fs, const std::string& gameDir, platform::Log& log,
                   bool undone) {
  // While the commit is there without the undo mark, it says "complete
  // it"; with the mark, "undo it"; the journal alone says "undo it" too.
  const std::vector<const char*> order =
      undone ? std::vector<const char*>{kCommitName, kDoneName, kUndoName, kJournalName}
             : std::vector<const char*>{kJournalName, kUndoName, kDoneName, kCommitName};
  // In that order, and no further than the first that stays: what is left
  // must still tell the next run the way the change went.
  for (const char* name : order) {
    std::string path = base::JoinPath(gameDir, name);
    for (const std::string& file : {Fresh(path), path})
      if (fs.FileExists(file) && !fs.RemoveFile(file)) {
        log.Write("remove \"" + file + "\": FAILED, left behind");
        return;
      }
  }
}

bool FileHolds(platform::FileSystem& fs, const std::string& path, std::uint64_t size,
               std::uint32_t crc) {
  std::string why;
  auto file = fs.OpenForReading(path, why);
  if (!file || file->Size() != size) return false;
  std::vector<char> chunk(static_cast<std::size_t>(std::min<std::uint64_t>(1u << 20, size)));
  std::uint32_t sum = base::kUmodCrcStart;
  for (std::uint64_t done = 0; done < size;) {
    auto n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), size - done));
    if (!file->ReadAt(done, chunk.data(), n)) return false;
    sum = ContentCrc(sum, chunk.data(), n);
    done += n;
  }
  return ~sum == crc;
}

bool NewContentWhole(platform::FileSystem& fs, const std::string& gameDir,
                     const JournalEntry& entry, std::string* at) {
  std::string full = base::JoinPath(gameDir, entry.path);
  std::string path = fs.FileExists(Fresh(full)) ? Fresh(full) : full;
  if (at) *at = path;
  return FileHolds(fs, path, entry.size, entry.crc);
}

bool CanRollBack(platform::FileSystem& fs, const std::string& gameDir, const Journal& journal) {
  if (!journal.committed) return true;
  for (const JournalEntry& entry : journal.entries) {
    std::string full = base::JoinPath(gameDir, entry.path);
    bool aside = fs.FileExists(Old(full));
    if (entry.kind == Kind::Remove && !aside && !fs.FileExists(full)) return false;
    if (entry.kind == Kind::Replace && entry.existed && !aside && !fs.FileExists(Fresh(full)))
      return false;
  }
  return true;
}

bool RollBack(platform::FileSystem& fs, const std::string& gameDir, const Journal& journal,
              platform::Log& log, std::string& failure) {
  // From here on, a file in place with nothing beside it is one put back.
  if (journal.committed && !Mark(fs, gameDir, kUndoName, failure)) return false;
  bool ok = true;
  for (auto entry = journal.entries.rbegin(); entry != journal.entries.rend(); ++entry) {
    std::string full = base::JoinPath(gameDir, entry->path);
    bool fresh = fs.FileExists(Fresh(full)), aside = fs.FileExists(Old(full));
    bool there = fs.FileExists(full);
    if (fresh) ok &= Remove(fs, Fresh(full), log, failure);
    // Before the commit, nothing but temporary files was written.
    if (!journal.committed) continue;
    if (aside) {
      // Kept aside: what stands in its place now is ours.
      if (there) ok &= Remove(fs, full, log, failure);
      if (Rename(fs, Old(full), full, log, failure))
        log.Write("put back \"" + full + "\": done");
      else
        ok = false;
    } else if (entry->kind == Kind::Replace && !entry->existed && there && !fresh) {
      ok &= Remove(fs, full, log, failure);
    } else if (entry->existed && !there) {
      log.Write("put back \"" + full + "\": FAILED, it is gone");
      if (failure.empty()) failure = full + ": it is gone and cannot be put back";
      ok = false;
    }
  }
  if (!ok) return false;
  for (auto folder = journal.newFolders.rbegin(); folder != journal.newFolders.rend(); ++folder)
    fs.RemoveEmptyFolder(base::JoinPath(gameDir, *folder));
  ForgetJournal(fs, gameDir, log, true);
  return true;
}

bool RollForward(platform::FileSystem& fs, const std::string& gameDir, const Journal& journal,
                 platform::Log& log, std::string& failure, std::string* leftOver) {
  return Forward(fs, gameDir, journal, log, failure, leftOver, false);
}

namespace {

bool Forward(platform::FileSystem& fs, const std::string& gameDir, const Journal& journal,
             platform::Log& log, std::string& failure, std::string* leftOver, bool planned) {
  for (const JournalEntry& entry : journal.entries) {
    std::string full = base::JoinPath(gameDir, entry.path);
    if (planned) {
      // The run that planned the change knows how each name stood when it
      // began (the new content written, nothing kept aside): the renames
      // without asking first. Where one is refused, the name is looked at
      // as a later run would.
      std::string why;
      bool aside = !entry.existed || (entry.kind == Kind::Remove && entry.known) ||
                   fs.RenameFile(full, Old(full), why);
      if (aside && entry.kind == Kind::Remove) continue;
      if (aside && fs.RenameFile(Fresh(full), full, why)) {
        log.Write("install \"" + full + "\": done");
        continue;
      }
    }
    bool there = fs.FileExists(full);
    // Asked only where it matters: the system finds a name that is not
    // there by reading its whole folder.
    auto aside = [&] { return fs.FileExists(Old(full)); };
    if (entry.kind == Kind::Remove) {
      // A file whose content the commit names stays in place: nothing of
      // it needs putting back, and it goes once the change is whole.
      if (there && !entry.known && !aside() && !Rename(fs, full, Old(full), log, failure))
        return false;
      continue;
    }
    if (!fs.FileExists(Fresh(full))) {
      // In place already only when it holds what the commit names; else its
      // temporary is lost and what stands there is damaged or the old file.
      if (there && FileHolds(fs, full, entry.size, entry.crc)) continue;
      if (failure.empty()) failure = full + ": its new content is gone";
      return false;
    }
    if (there && entry.existed && !aside()) {
      if (!Rename(fs, full, Old(full), log, failure)) return false;
    } else if (there) {
      // New content of this change, damaged and written again.
      if (!Remove(fs, full, log, failure)) return false;
    }
    if (!Rename(fs, Fresh(full), full, log, failure)) return false;
    log.Write("install \"" + full + "\": done");
  }
  // The point where the change is whole: what was kept aside goes.
  if (!Mark(fs, gameDir, kDoneName, failure)) return false;
  return Finish(fs, gameDir, journal, log, failure, leftOver, false);
}

}  // namespace

bool FinishForward(platform::FileSystem& fs, const std::string& gameDir, const Journal& journal,
                   platform::Log& log, std::string& failure, std::string* leftOver) {
  return Finish(fs, gameDir, journal, log, failure, leftOver, true);
}

namespace {

bool Finish(platform::FileSystem& fs, const std::string& gameDir, const Journal& journal,
            platform::Log& log, std::string& failure, std::string* leftOver, bool resumed) {
  std::string stuck;
  std::set<std::string> folders;     // folded, of the files removed
  std::vector<std::string> removed;  // one file of each of those folders
  for (const JournalEntry& entry : journal.entries) {
    std::string full = base::JoinPath(gameDir, entry.path);
    // A removed file left in place goes from there (it is never kept
    // aside); resumed by a later run, only while it still holds what it
    // held when checked: the player may have put a file of theirs under
    // its name since.
    const bool inPlace = entry.kind == Kind::Remove && entry.known;
    const std::string gone = inPlace ? full : Old(full);
    if (inPlace && entry.existed && resumed && fs.FileExists(full) &&
        !FileHolds(fs, full, entry.size, entry.crc)) {
      log.Write("keep \"" + full + "\": not as it was when the change was planned");
      continue;
    }
    // Only a file that was there before the change is ever kept aside.
    // Deleted at once where it can be (most are there and may be written):
    // the questions only for those that are not.
    if (entry.existed && !fs.RemoveFile(gone) && fs.FileExists(gone) && !RemoveOurs(fs, gone)) {
      log.Write("remove \"" + gone + "\": FAILED, left behind");
      if (stuck.empty())
        stuck = base::English(base::TextId::ReasonOf,
                              {gone, base::English(base::TextId::CannotBeRemoved)});
      continue;
    }
    if (entry.kind == Kind::Remove) {
      log.Write("remove \"" + full + "\": done");
      if (folders.insert(base::FoldedName(base::TextBeforeLastBackslash(full))).second)
        removed.push_back(full);
    }
  }
  // Each folder once, when all its removed files are gone.
  for (const std::string& full : removed) RemoveEmptyFoldersAbove(fs, gameDir, full, log);
  if (!stuck.empty()) {
    // The commit and its mark stay: the next run removes what is left.
    if (leftOver) *leftOver = stuck;
    if (failure.empty()) failure = stuck;
    return leftOver != nullptr;
  }
  ForgetJournal(fs, gameDir, log);
  return true;
}

}  // namespace

Transaction::Transaction(platform::FileSystem& fs, platform::Log& log, std::string gameDir,
                         Journal header)
    : fs_(fs), log_(log), gameDir_(std::move(gameDir)), journal_(std::move(header)) {}

Transaction::~Transaction() { Abandon(); }

std::string Transaction::Full(const std::string& path) const {
  return base::JoinPath(gameDir_, path);
}

std::size_t Transaction::Plan(Kind kind, const std::string& path) {
  std::string key = base::FoldedName(path);
  if (!keys_.insert(key).second) {
    Fail(Full(path), base::English(base::TextId::NamedTwice));
    return kRefused;
  }
  JournalEntry entry;
  entry.kind = kind;
  entry.path = path;
  journal_.entries.push_back(entry);
  return journal_.entries.size() - 1;
}

std::size_t Transaction::PlanReplace(const std::string& path) { return Plan(Kind::Replace, path); }
std::size_t Transaction::PlanRemove(const std::string& path, const JournalEntry* known) {
  std::size_t index = Plan(Kind::Remove, path);
  if (index != kRefused && known) {
    journal_.entries[index].known = true;
    journal_.entries[index].size = known->size;
    journal_.entries[index].crc = known->crc;
  }
  return index;
}

void Transaction::PlanFolder(const std::string& path) {
  // Parents first, each once.
  std::string key = base::FoldedName(path);
  if (plannedFolderKeys_.count(key)) return;
  std::string parent = base::TextBeforeLastBackslash(path);
  if (!parent.empty()) PlanFolder(parent);
  plannedFolderKeys_.insert(key);
  plannedFolders_.push_back(path);
}

bool Transaction::Begin() {
  std::string journalPath = Full(kJournalName);
  if (fs_.FileExists(journalPath))
    return Fail(journalPath, base::English(base::TextId::JournalStillThere));
  // A change its own journal could not be read back from is not begun.
  if (!JournalFits(journal_))
    return Fail(journalPath, base::English(base::TextId::JournalNotWritten));
  // Every name of the change may be reached, or none is touched.
  for (const JournalEntry& entry : journal_.entries)
    if (!fs_.MayReach(Full(entry.path)))
      return Fail(Full(entry.path), base::English(base::TextId::OutsideTheGame));
  for (JournalEntry& entry : journal_.entries) {
    std::string full = Full(entry.path);
    // Kept aside by an earlier run that had no journal: maybe the only copy.
    if (fs_.FileExists(Old(full)))
      return Fail(Old(full), base::English(base::TextId::KeptAside, {full}));
    entry.existed = fs_.FileExists(full);
    attributes_.push_back(entry.existed ? fs_.Attributes(full).value_or(0) : 0);
  }
  for (const std::string& folder : plannedFolders_)
    if (!fs_.FolderExists(Full(folder))) journal_.newFolders.push_back(folder);
  std::string why;
  if (!fs_.FolderExists(base::TextBeforeLastBackslash(journalPath)) ||
      !WriteWholeFile(fs_, journalPath, JournalText(journal_, false), why))
    return Fail(journalPath, why.empty() ? base::English(base::TextId::JournalNotWritten) : why);
  begun_ = true;
  log_.Write("journal \"" + journalPath + "\": written");
  for (const std::string& folder : journal_.newFolders) {
    if (!fs_.CreateFolder(Full(folder)))
      return Fail(Full(folder), base::English(base::TextId::FolderNotMade));
    log_.Write("create folder \"" + Full(folder) + "\": done");
  }
  return true;
}

std::unique_ptr<platform::OutputFile> Transaction::CreateNew(std::size_t index) {
  std::string fresh = Fresh(Full(journal_.entries[index].path));
  std::string why;
  auto out = fs_.CreateNewFile(fresh, why);
  // A temporary file of ours that a run before the journal left behind:
  // asked about only when the name is taken, since asking for a name that
  // is not there costs the system a read of its folder.
  if (!out && fs_.FileExists(fresh) && RemoveOurs(fs_, fresh)) {
    why.clear();
    out = fs_.CreateNewFile(fresh, why);
  }
  if (!out) Fail(Full(journal_.entries[index].path), why);
  return out;
}

bool Transaction::Written(std::size_t index, std::uint64_t size, std::uint32_t crc) {
  journal_.entries[index].size = size;
  journal_.entries[index].crc = crc;
  // The new file keeps what the player set on the one it replaces: a
  // protected settings file stays protected.
  std::uint32_t attributes = attributes_[index];
  std::string why, full = Full(journal_.entries[index].path);
  // (Asked first: most files have those a new file is given, and setting
  // them costs as much as a rename.)
  if (attributes && fs_.Attributes(Fresh(full)) != attributes &&
      !fs_.SetAttributes(Fresh(full), attributes, why))
    return Fail(full, why);
  return true;
}

bool Transaction::WriteNew(std::size_t index, const std::string& bytes) {
  auto out = CreateNew(index);
  if (!out) return false;
  std::string why;
  if (!out->Write(bytes.data(), bytes.size(), why) || !out->Flush(why) || !out->Finish(why))
    return Fail(Full(journal_.entries[index].path), why);
  return Written(index, bytes.size(), ~ContentCrc(base::kUmodCrcStart, bytes.data(), bytes.size()));
}

bool Transaction::Commit() {
  std::string why;
  if (!WriteWholeFile(fs_, Full(kCommitName), JournalText(journal_, true), why))
    return Fail(Full(kCommitName),
                why.empty() ? base::English(base::TextId::JournalNotWritten) : why);
  journal_.committed = true;
  std::string failure;
  if (!Forward(fs_, gameDir_, journal_, log_, failure, &leftOver_, true)) {
    if (failure_.empty()) failure_ = failure;
    RollBackNow();
    return false;
  }
  done_ = true;
  return true;
}

void Transaction::RollBackNow() {
  std::string failure;
  if (RollBack(fs_, gameDir_, journal_, log_, failure)) {
    log_.Write(journal_.operation + " rolled back: nothing changed");
    done_ = true;
    return;
  }
  // The journal stays: the next run puts it right.
  rollbackFailed_ = true;
  log_.Write(journal_.operation + " rolled back: FAILED, " + failure);
  failure_ = base::English(base::TextId::UndoingFailed, {failure_, failure});
}

bool Transaction::Fail(const std::string& file, const std::string& why) {
  if (failure_.empty())
    failure_ =
        base::English(base::TextId::ReasonOf,
                      {file, why.empty() ? base::English(base::TextId::CannotBeWritten) : why});
  log_.Write(journal_.operation + " \"" + file + "\": FAILED, " + why);
  return false;
}

}  // namespace integration
