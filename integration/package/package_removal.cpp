#include "integration/package/package_removal.h"
#include "integration/package/delivery.h"
#include "integration/package/game_lock.h"
#include "integration/package/game_root.h"
#include "integration/package/ini_lines.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "base/case_fold.h"
#include "base/ini_document.h"
#include "base/paths.h"
#include "base/text_encoding.h"
#include "base/texts.h"
#include "integration/package/plan.h"
#include "integration/package/record.h"
#include "integration/package/recovery.h"
#include "integration/package/transaction.h"

namespace integration {

namespace {

constexpr std::size_t kChunk = 1u << 20;

// Whether the file holds exactly the entry's bytes.
bool SameContent(platform::FileSystem& fs, const std::string& path, const OpenedPackage& opened,
                 const base::UmodEntry& entry) {
  std::string why;
  auto file = fs.OpenForReading(path, why);
  if (!file || file->Size() != entry.size) return false;
  const auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, entry.size));
  std::vector<char> ours(chunk), theirs(chunk);
  for (std::uint64_t at = 0; at < entry.size;) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, entry.size - at));
    if (!file->ReadAt(at, ours.data(), n) ||
        !opened.file->ReadAt(entry.offset + at, theirs.data(), n) ||
        !std::equal(ours.begin(), ours.begin() + static_cast<std::ptrdiff_t>(n), theirs.begin()))
      return false;
    at += n;
  }
  return true;
}

}  // namespace

namespace {

// What the removal knows of the install: which product, whether a listed
// file is still as installed, and the ini lines to take back.
struct RemovalSource {
  std::string product;
  // Empty when nothing can tell: then nothing is removed.
  // Asked through the game's root.
  std::function<bool(platform::FileSystem& game, const std::string& path, const std::string& full)>
      unchanged;
  std::vector<InstalledIniLine> iniLines;
  // Where the lines recorded as in the VirtualStore copy are; none: they stay.
  const IniStore* store = nullptr;
  // The files this program's own record names: they go by it where the
  // game's record no longer lists them.
  std::vector<std::string> recordedFiles;
  std::string packagePath;
  std::uint32_t packageCrc = 0;
};

PackageRemoval RemovePackage(platform::FileSystem& system, const std::string& gameDir,
                             const RemovalSource& source, platform::Log& log, bool elevated,
                             bool locked) {
  PackageRemoval report;
  // Everything below goes through the game's root.
  platform::Root fs = GameRoot(system, log, gameDir, elevated);
  // One change at a time in the game, the recovery included; a caller that
  // holds the lock has put the game right already.
  GameLock lock;
  if (!locked) {
    lock = LockGame(fs, gameDir, log);
    if (!lock.refusal.empty()) {
      report.failed.push_back(lock.refusal);
      report.busy = lock.busy;
      return report;
    }
    Recovery recovery = RecoverInterruptedWork(fs, gameDir, log);
    if (recovery.outcome == Recovery::Outcome::Failed) {
      report.failed.push_back(recovery.message);
      return report;
    }
    report.recovered = recovery.message;
    if (source.store) {
      Recovery store = RecoverStore(system, *source.store, log);
      if (store.outcome == Recovery::Outcome::Failed) {
        report.failed.push_back(store.message);
        return report;
      }
      if (report.recovered.empty()) report.recovered = store.message;
    }
  }
  std::string manifest = base::JoinPath(gameDir, kRecordName), bytes, why;
  base::DecodedText decoded;
  // What may not be reached (through a link an elevated run does not
  // follow) is no file that is not there: it stays, and the run says so.
  auto unreachable = [&](const std::string& target) {
    if (fs.MayReach(target)) return false;
    std::string reason;
    fs.Inside(target, reason);
    report.failed.push_back(base::English(base::TextId::ReasonOf, {target, reason}));
    return true;
  };
  if (unreachable(manifest)) return report;
  if (fs.FileExists(manifest) &&
      (!ReadSmallFile(fs, manifest, bytes, why) || !base::DecodeText(bytes, decoded, why))) {
    report.failed.push_back(base::English(base::TextId::ReasonOf, {manifest, why}));
    return report;
  }
  const std::string& product = source.product;
  auto record = base::IniDocument::Parse(decoded.text);
  std::vector<std::string> listed = record.Values(product, "File");
  if (listed.empty()) log.Write("\"" + manifest + "\" lists no " + product + " files");
  if (!source.unchanged) {
    // Nothing to tell a file of ours from one the player changed: all stay.
    if (listed.empty()) return report;
    log.Write("keep the " + product + " files: no sound " + std::string(kPackageName) +
              " beside the program to tell them unchanged");
    report.keptChanged.push_back(
        base::English(base::TextId::NoPackageToCompare, {gameDir, product}));
    return report;
  }
  Journal header;
  header.operation = "remove";
  header.product = product;
  header.packagePath = source.packagePath;
  header.packageCrc = source.packageCrc;
  Transaction transaction(fs, log, gameDir, header);
  std::vector<std::string> stay, going;
  std::set<std::string> seen;  // the listed files, folded
  for (const std::string& name : listed) {
    std::string path;
    // The record is outside input too: a name that leaves the game's folder is no file of ours.
    if (!base::SafeRelativeName(name, path) || base::EqualNoCase(path, kRecordName)) {
      log.Write("keep the record's line File=" + name + ": not below the game's folder");
      stay.push_back(name);
      continue;
    }
    seen.insert(base::FoldedName(path));
    std::string target = base::JoinPath(gameDir, path), key = "File:" + path;
    auto dropCount = [&] {
      record.RemoveLines("RefCounts", [&](const std::string& k, const std::string&) {
        return base::IniNameEqual(k, key);
      });
    };
    // Another product counts the file too: it stays theirs.
    int count = RefCount(record.Value("RefCounts", key));
    if (count > 1) {
      record.Set("RefCounts", key, std::to_string(count - 1));
      log.Write("keep \"" + target + "\": another product counts it too");
      continue;
    }
    if (unreachable(target)) {
      stay.push_back(path);
      continue;
    }
    if (!fs.FileExists(target)) {
      log.Write("remove \"" + target + "\": not there");
      dropCount();
      continue;
    }
    if (!source.unchanged(fs, path, target)) {
      log.Write("keep \"" + target + "\": changed since it was installed");
      report.keptChanged.push_back(base::English(base::TextId::ChangedSinceInstall, {target}));
      stay.push_back(path);
      continue;
    }
    if (transaction.PlanRemove(path) == Transaction::kRefused) {
      stay.push_back(path);  // listed twice: removed once
      continue;
    }
    dropCount();
    going.push_back(target);
  }
  // What the game's record does not list (lost with a half-deleted game, or
  // written over) goes by this program's own: while no product counts it
  // and it is as installed; one changed since stays, and is reported.
  for (const std::string& name : source.recordedFiles) {
    std::string path;
    if (!base::SafeRelativeName(name, path) || base::EqualNoCase(path, kRecordName) ||
        !seen.insert(base::FoldedName(path)).second)
      continue;
    std::string target = base::JoinPath(gameDir, path);
    if (unreachable(target) || !fs.FileExists(target)) continue;
    if (RefCount(record.Value("RefCounts", "File:" + path)) > 0) {
      log.Write("keep \"" + target + "\": not listed for " + product + ", and counted");
      continue;
    }
    if (!source.unchanged(fs, path, target)) {
      log.Write("keep \"" + target + "\": changed since it was installed");
      report.keptChanged.push_back(base::English(base::TextId::ChangedSinceInstall, {target}));
      continue;
    }
    if (transaction.PlanRemove(path) == Transaction::kRefused) continue;
    log.Write("remove \"" + target + "\": not listed in \"" + manifest +
              "\", as this program's record of it says");
    going.push_back(target);
  }
  std::vector<std::pair<std::size_t, std::string>> writes;  // index, bytes
  if (!listed.empty()) {
    if (stay.empty()) {
      record.RemoveLines("Setup", [&](const std::string& k, const std::string& v) {
        return base::IniNameEqual(k, "Group") && base::IniNameEqual(v, product);
      });
      record.ReplaceSection(product, {});
    } else {
      std::vector<std::pair<std::string, std::string>> lines;
      for (const std::string& path : stay) lines.push_back({"File", path});
      for (const char* key : {"Caption", "Version", "Requires"})
        if (!record.Value(product, key).empty()) lines.push_back({key, record.Value(product, key)});
      record.ReplaceSection(product, lines);
    }
    std::size_t index = transaction.PlanReplace(kRecordName);
    if (index == Transaction::kRefused ||
        !base::EncodeText(record.Text(), decoded.encoding, bytes, why)) {
      report.failed.push_back(why.empty() ? transaction.failure()
                                          : base::English(base::TextId::ReasonOf, {manifest, why}));
      return report;
    }
    writes.push_back({index, bytes});
  }
  // The ini lines the install changed, each file read and written once:
  // in the game's folder, or in the VirtualStore copy the game read.
  const std::string storeDir =
      source.store && !source.store->folder.empty() ? source.store->folder : std::string();
  platform::Root storeRoot = GameRoot(system, log, storeDir.empty() ? gameDir : storeDir, elevated);
  std::unique_ptr<Transaction> inStore;
  std::vector<std::pair<std::size_t, std::string>> storeWrites;
  std::vector<std::pair<std::string, bool>> iniFiles;
  for (const InstalledIniLine& line : source.iniLines)
    if (std::none_of(iniFiles.begin(), iniFiles.end(), [&](const std::pair<std::string, bool>& f) {
          return base::EqualNoCase(f.first, line.file) && f.second == line.inStore;
        }))
      iniFiles.push_back({line.file, line.inStore});
  for (const auto& [file, there] : iniFiles) {
    if (there && storeDir.empty()) {
      log.Write("no VirtualStore folder is known: the lines of " + product + " in its copy of \"" +
                file + "\" stay");
      continue;
    }
    if (there && !inStore)
      inStore = std::make_unique<Transaction>(storeRoot, log, storeDir, header);
    platform::FileSystem& at = there ? static_cast<platform::FileSystem&>(storeRoot) : fs;
    Transaction& change = there ? *inStore : transaction;
    std::vector<InstalledIniLine> lines;
    for (const InstalledIniLine& line : source.iniLines)
      if (line.inStore == there) lines.push_back(line);
    std::string full = base::JoinPath(there ? storeDir : gameDir, file), text;
    base::DecodedText ini;
    if (base::EqualNoCase(file, kRecordName) || !at.FileExists(full)) continue;
    if (!ReadSmallFile(at, full, text, why) || !base::DecodeText(text, ini, why)) {
      report.failed.push_back(base::English(base::TextId::ReasonOf, {full, why}));
      return report;
    }
    auto doc = base::IniDocument::Parse(ini.text);
    if (!TakeBackLines(doc, file, lines, log)) continue;
    std::size_t index = change.PlanReplace(file);
    if (index == Transaction::kRefused || !base::EncodeText(doc.Text(), ini.encoding, text, why)) {
      report.failed.push_back(why.empty() ? change.failure()
                                          : base::English(base::TextId::ReasonOf, {full, why}));
      return report;
    }
    (there ? storeWrites : writes).push_back({index, text});
    log.Write("take back the lines of " + product + " in \"" + full + "\"");
  }
  if (writes.empty() && going.empty() && storeWrites.empty()) {
    log.Write("nothing of " + product + " left in \"" + gameDir + "\"");
    return report;
  }
  // The copy's change is made ready with the game's, and made after it.
  bool ok = transaction.Begin() && (storeWrites.empty() || inStore->Begin());
  for (const auto& [index, text] : writes) ok = ok && transaction.WriteNew(index, text);
  for (const auto& [index, text] : storeWrites) ok = ok && inStore->WriteNew(index, text);
  if (!ok && inStore && !inStore->failure().empty()) {
    inStore->Abandon();
    transaction.Abandon();
    report.failed.push_back(base::English(
        inStore->rollbackFailed() ? base::TextId::RerunToPutBack : base::TextId::NothingRemovedFrom,
        {inStore->failure()}));
    return report;
  }
  if (!ok || !transaction.Commit()) {
    if (inStore) inStore->Abandon();
    transaction.Abandon();
    // Said with what it left: the game as it was, or a change the next run finishes undoing.
    report.failed.push_back(base::English(transaction.rollbackFailed()
                                              ? base::TextId::RerunToPutBack
                                              : base::TextId::NothingRemovedFrom,
                                          {transaction.failure()}));
    return report;
  }
  report.removed = going;
  log.Write("record of " + product + " taken out of \"" + manifest + "\"");
  // Whole, but a file kept aside is left over: not a finished removal.
  if (!transaction.leftOver().empty()) report.failed.push_back(transaction.leftOver());
  if (!storeWrites.empty()) {
    // Not taken back: the copy is as it was, and the record keeps its lines
    // for the next run (the removal is no success).
    if (!inStore->Commit()) {
      inStore->Abandon();
      report.failed.push_back(inStore->failure());
    } else if (!inStore->leftOver().empty()) {
      report.failed.push_back(inStore->leftOver());
    }
  }
  return report;
}

}  // namespace

PackageRemoval RemoveInstalledPackage(platform::FileSystem& fs, const std::string& gameDir,
                                      platform::Log& log, bool elevated, bool locked) {
  OpenedPackage opened;
  std::string package = PackagePath(fs, log);
  bool comparable = fs.FileExists(package) && OpenPackage(fs, package, opened, log).empty();
  RemovalSource source;
  source.product = comparable ? opened.plan.product : base::Mod().product;
  source.packagePath = opened.path;
  source.packageCrc = opened.package.crc;
  if (comparable)
    source.unchanged = [&](platform::FileSystem& game, const std::string& path,
                           const std::string& full) {
      const base::UmodEntry* entry = opened.package.Find(path);
      return entry && SameContent(game, full, opened, *entry);
    };
  return RemovePackage(fs, gameDir, source, log, elevated, locked);
}

PackageRemoval RemoveRecordedPackage(platform::FileSystem& fs, const InstalledGame& installed,
                                     const std::string& gameDir, platform::Log& log, bool elevated,
                                     bool locked, const IniStore* store) {
  // The record says what was installed, never where to go: a record another
  // program wrote may name any folder.
  if (!SameFolder(installed.gameDir, gameDir)) {
    log.Write("the record of \"" + gameDir + "\" names \"" + installed.gameDir + "\": not used");
    PackageRemoval refused;
    refused.failed.push_back(base::English(
        base::TextId::ReasonOf,
        {gameDir, base::English(base::TextId::RecordNamesAnother, {installed.gameDir})}));
    return refused;
  }
  RemovalSource source;
  source.product = installed.product;
  source.iniLines = installed.iniLines;
  source.store = store;
  for (const InstalledFile& file : installed.files) source.recordedFiles.push_back(file.path);
  source.unchanged = [&](platform::FileSystem& game, const std::string& path,
                         const std::string& full) {
    for (const InstalledFile& file : installed.files)
      if (base::EqualNoCase(file.path, path)) return FileHolds(game, full, file.size, file.crc);
    return false;  // not installed by this program: not ours to judge
  };
  return RemovePackage(fs, gameDir, source, log, elevated, locked);
}

}  // namespace integration
