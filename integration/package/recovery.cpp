#include "integration/package/recovery.h"
#include "base/texts.h"

#include <algorithm>
#include <vector>

#include "base/paths.h"
#include "integration/package/journal.h"
#include "integration/package/plan.h"
#include "integration/package/transaction.h"

namespace integration {

namespace {

using Outcome = Recovery::Outcome;

// Writes the entry's bytes from the package again as its new content.
bool Rewrite(platform::FileSystem& fs, const std::string& gameDir, OpenedPackage& package,
             const JournalEntry& entry, platform::Log& log, std::string& why) {
  const base::UmodEntry* source = package.package.Find(entry.path);
  if (!source || source->size != entry.size) {
    why = base::English(base::TextId::NotInPackage);
    return false;
  }
  std::string full = base::JoinPath(gameDir, entry.path), fresh = full + kNewSuffix;
  // The damaged file carries the attributes the change gave it.
  std::uint32_t attributes = fs.Attributes(fs.FileExists(fresh) ? fresh : full).value_or(0);
  if (fs.FileExists(fresh) && !RemoveOurs(fs, fresh)) {
    why = base::English(base::TextId::TemporaryNotReplaced);
    return false;
  }
  auto out = fs.CreateNewFile(fresh, why);
  if (!out) return false;
  std::vector<char> chunk(
      static_cast<std::size_t>(std::min<std::uint64_t>(1u << 20, source->size)));
  for (std::uint64_t done = 0; done < source->size;) {
    auto n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), source->size - done));
    if (!package.file->ReadAt(source->offset + done, chunk.data(), n)) {
      why = base::English(base::TextId::PackageNoLongerRead);
      return false;
    }
    if (!out->Write(chunk.data(), n, why)) return false;
    done += n;
  }
  if (!out->Flush(why) || !out->Finish(why)) return false;
  out.reset();
  if (attributes && !fs.SetAttributes(fresh, attributes, why)) return false;
  // What stands in place, damaged, is ours: it was made by the interrupted run.
  if (!entry.existed && fs.FileExists(full) && !RemoveOurs(fs, full)) {
    why = base::English(base::TextId::DamagedNotRemoved);
    return false;
  }
  if (!NewContentWhole(fs, gameDir, entry)) {
    why = base::English(base::TextId::NotComeOutWhole);
    return false;
  }
  log.Write("write \"" + full + "\" again from \"" + package.path + "\": done");
  return true;
}

// New files that a power cut emptied, once the files they replaced are
// gone, can only come from the package again.
bool Repair(platform::FileSystem& fs, const std::string& gameDir, const Journal& journal,
            platform::Log& log, std::string& failure) {
  // (Cut off while it writes, the change may still be undone while every
  // file kept aside is there; else the next run repairs again.)
  OpenedPackage package;
  std::vector<std::string> places{journal.packagePath, fs.ProgramFolder() + kPackageName,
                                  IsCarriedPackage(fs, fs.ProgramPath()) ? fs.ProgramPath() : ""};
  bool found = false;
  for (const std::string& place : places) {
    if (place.empty() || !fs.FileExists(place)) continue;
    package = OpenedPackage();
    if (OpenPackage(fs, place, package, log, true).empty() &&
        package.package.crc == journal.packageCrc) {
      found = true;
      break;
    }
  }
  for (const JournalEntry& entry : journal.entries) {
    if (entry.kind != JournalEntry::Kind::Replace || NewContentWhole(fs, gameDir, entry)) continue;
    std::string full = base::JoinPath(gameDir, entry.path), why;
    if (!found) {
      failure = base::English(base::TextId::ReasonOf,
                              {full, base::English(base::TextId::DamagedNoPackage)});
      return false;
    }
    if (!Rewrite(fs, gameDir, package, entry, log, why)) {
      failure = base::English(base::TextId::ReasonOf, {full, why});
      return false;
    }
  }
  return true;
}

// The commit or the journal, which is there: false, with the reason, when it
// cannot be read or used, or is not what its name says.
bool ReadJournalFile(platform::FileSystem& fs, const std::string& path, bool commit,
                     Journal& journal, std::string& why) {
  auto file = fs.OpenForReading(path, why);
  if (!file) {
    if (why.empty()) why = base::English(base::TextId::CannotBeRead);
    return false;
  }
  if (!ReadJournal(*file, journal, why)) return false;
  if (journal.committed != commit) {
    journal = Journal();
    why = base::English(base::TextId::NotOurJournal);
    return false;
  }
  return true;
}

std::string Describe(const Journal& journal, const std::string& gameDir) {
  std::string product = journal.product.empty() ? std::string(base::Text(base::TextId::SomePackage))
                                                : journal.product;
  return base::Format(
      journal.operation == "remove" ? base::TextId::CutOffRemoving : base::TextId::CutOffInstalling,
      {product, gameDir});
}

}  // namespace

Recovery RecoverInterruptedWork(platform::FileSystem& fs, const std::string& gameDir,
                                platform::Log& log) {
  Recovery recovery;
  std::string journalPath = base::JoinPath(gameDir, kJournalName);
  std::string commitPath = base::JoinPath(gameDir, kCommitName);
  const bool committed = fs.FileExists(commitPath);
  if (!committed && !fs.FileExists(journalPath)) {
    // Killed while its journal was being written: nothing else was.
    ForgetJournal(fs, gameDir, log);
    // An earlier version of this program, killed with no journal, can have
    // left the game's record set aside with nothing in its place: without
    // it the game's installer knows of no package, and an install would
    // start a new one. Its name is free, so it goes back.
    std::string record = base::JoinPath(gameDir, kRecordName), why;
    if (fs.FileExists(record + kOldSuffix) && !fs.FileExists(record) &&
        fs.RenameFile(record + kOldSuffix, record, why)) {
      log.Write("put back \"" + record + "\" from \"" + record + kOldSuffix + "\": done");
      recovery.outcome = Outcome::RolledBack;
      recovery.message = base::Format(base::TextId::PutBackSetAside, {record});
    }
    return recovery;
  }
  log.Write("journal in \"" + gameDir + "\": an earlier run was cut off");
  // The commit, when it is there, says all: it is written whole before the
  // first rename, so one that cannot be read is damaged, not absent, and
  // the change may be half made. Without it, the journal.
  const std::string& path = committed ? commitPath : journalPath;
  Journal journal;
  std::string why;
  if (!ReadJournalFile(fs, path, committed, journal, why)) {
    log.Write("journal \"" + path + "\": cannot be used, " + why);
    recovery.outcome = Outcome::Failed;
    recovery.message =
        base::Format(base::TextId::JournalUnreadable, {gameDir, path, base::Translated(why)});
    return recovery;
  }
  // A journal naming anything this run may not reach (through a link an
  // elevated run does not follow) is refused whole, before anything is done.
  for (const JournalEntry& entry : journal.entries) {
    std::string full = base::JoinPath(gameDir, entry.path);
    for (const std::string& name : {full, full + kNewSuffix, full + kOldSuffix})
      if (!fs.MayReach(name)) {
        log.Write("journal \"" + path + "\": names \"" + name + "\", which may not be reached");
        recovery.outcome = Outcome::Failed;
        recovery.message = base::Format(
            base::TextId::JournalUnreadable,
            {gameDir, path,
             base::Translated(base::English(base::TextId::ReasonOf,
                                            {name, base::English(base::TextId::OutsideTheGame)}))});
        return recovery;
      }
  }
  std::string failure;
  const std::string what = Describe(journal, gameDir);
  // Once the way is marked, it goes on that way.
  bool undoing = fs.FileExists(base::JoinPath(gameDir, kUndoName));
  bool completing = fs.FileExists(base::JoinPath(gameDir, kDoneName));
  bool done = false, forward = journal.committed && !undoing;
  if (forward && completing) {
    // Every new file went into place: the game and the player may have
    // changed them since; only what was kept aside is left to delete.
    done = FinishForward(fs, gameDir, journal, log, failure);
  } else {
    bool whole = journal.committed;  // (an undo mark without a commit is a leftover)
    for (const JournalEntry& entry : journal.entries)
      if (whole && entry.kind == JournalEntry::Kind::Replace)
        whole = NewContentWhole(fs, gameDir, entry);
    forward = forward && (whole || !CanRollBack(fs, gameDir, journal));
    done = forward ? (whole || Repair(fs, gameDir, journal, log, failure)) &&
                         RollForward(fs, gameDir, journal, log, failure)
                   : RollBack(fs, gameDir, journal, log, failure);
  }
  if (!done) {
    log.Write("putting it right: FAILED, " + failure);
    recovery.outcome = Outcome::Failed;
    recovery.message = base::Format(base::TextId::NotPutRight, {what, base::Translated(failure)});
    return recovery;
  }
  recovery.outcome = forward ? Outcome::Completed : Outcome::RolledBack;
  recovery.message = base::Format(forward ? base::TextId::Completed : base::TextId::Undone, {what});
  log.Write(forward ? "the interrupted run was completed" : "the interrupted run was undone");
  return recovery;
}

}  // namespace integration
