#include "integration/package/package_removal.h"

#include <algorithm>
#include <vector>

#include "base/ini_document.h"
#include "base/natural_order.h"
#include "base/paths.h"
#include "base/text_encoding.h"
#include "integration/package/plan.h"
#include "integration/package/record.h"
#include "integration/package/recovery.h"
#include "integration/package/transaction.h"

namespace integration {

namespace {

constexpr std::size_t kChunk = 1u << 20;

// Whether the file holds exactly the entry's bytes.
bool SameContent(platform::FileSystem& fs, const std::string& path, const OpenedPackage& opened,
                 const platform::UmodEntry& entry) {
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

PackageRemoval RemoveInstalledPackage(platform::FileSystem& fs, const std::string& gameDir,
                                      platform::Log& log) {
  PackageRemoval report;
  Recovery recovery = RecoverInterruptedWork(fs, gameDir, log);
  if (recovery.outcome == Recovery::Outcome::Failed) {
    report.failed.push_back(recovery.message);
    return report;
  }
  report.recovered = recovery.message;
  std::string manifest = platform::JoinPath(gameDir, kRecordName), bytes, why;
  if (!fs.FileExists(manifest)) {
    log.Write("no \"" + manifest + "\": no package to remove");
    return report;
  }
  platform::DecodedText decoded;
  if (!ReadSmallFile(fs, manifest, bytes, why) || !platform::DecodeText(bytes, decoded, why)) {
    report.failed.push_back(manifest + ": " + why);
    return report;
  }
  OpenedPackage opened;
  std::string package = fs.ProgramFolder() + kPackageName;
  std::string product = "OstvaneDemo";
  bool comparable = fs.FileExists(package) && OpenPackage(fs, package, opened, log).empty();
  if (comparable) product = opened.plan.product;
  auto record = platform::IniDocument::Parse(decoded.text);
  std::vector<std::string> listed = record.Values(product, "File");
  if (listed.empty()) {
    log.Write("\"" + manifest + "\" lists no " + product + ": no package to remove");
    return report;
  }
  if (!comparable) {
    log.Write("keep the " + product + " files: no sound " + std::string(kPackageName) +
              " beside the program to tell them unchanged");
    report.keptChanged.push_back(gameDir + ": the files of " + product +
                                 " (no package to compare them with)");
    return report;
  }
  Journal header;
  header.operation = "remove";
  header.product = product;
  header.packagePath = opened.path;
  header.packageCrc = opened.package.crc;
  Transaction transaction(fs, log, gameDir, header);
  std::vector<std::string> stay, going;
  for (const std::string& name : listed) {
    std::string path;
    // The record is outside input too: a name that leaves the game's folder is no file of ours.
    if (!platform::SafeRelativeName(name, path) || platform::EqualNoCase(path, kRecordName)) {
      log.Write("keep the record's line File=" + name + ": not below the game's folder");
      stay.push_back(name);
      continue;
    }
    std::string target = platform::JoinPath(gameDir, path), key = "File:" + path;
    auto dropCount = [&] {
      record.RemoveLines("RefCounts", [&](const std::string& k, const std::string&) {
        return platform::IniNameEqual(k, key);
      });
    };
    // Another product counts the file too: it stays theirs.
    int count = RefCount(record.Value("RefCounts", key));
    if (count > 1) {
      record.Set("RefCounts", key, std::to_string(count - 1));
      log.Write("keep \"" + target + "\": another product counts it too");
      continue;
    }
    if (!fs.FileExists(target)) {
      log.Write("remove \"" + target + "\": not there");
      dropCount();
      continue;
    }
    const platform::UmodEntry* entry = opened.package.Find(path);
    if (!entry || !SameContent(fs, target, opened, *entry)) {
      log.Write("keep \"" + target + "\": changed since it was installed");
      report.keptChanged.push_back(target + " (changed since it was installed)");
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
  if (stay.empty()) {
    record.RemoveLines("Setup", [&](const std::string& k, const std::string& v) {
      return platform::IniNameEqual(k, "Group") && platform::IniNameEqual(v, product);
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
  if (!platform::EncodeText(record.Text(), decoded.encoding, bytes, why)) {
    report.failed.push_back(manifest + ": " + why);
    return report;
  }
  if (index == Transaction::kRefused || !transaction.Begin() ||
      !transaction.WriteNew(index, bytes) || !transaction.Commit()) {
    transaction.Abandon();
    report.failed.push_back(transaction.failure());
    return report;
  }
  report.removed = going;
  log.Write("record of " + product + " taken out of \"" + manifest + "\"");
  return report;
}

}  // namespace integration
