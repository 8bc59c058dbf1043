#include "integration/package/install.h"
#include "base/texts.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "base/case_fold.h"
#include "base/ini_document.h"
#include "base/paths.h"
#include "base/text_encoding.h"
#include "base/umod_crc.h"
#include "integration/package/ini_lines.h"
#include "integration/package/record.h"
#include "integration/package/transaction.h"

namespace integration {

namespace {

constexpr std::size_t kChunk = 1u << 20;

// A text file of the game's with the package's changes, in the file's own
// encoding. False, with the reason, when its encoding cannot be kept.
struct EditedText {
  std::string path;  // below the game's root
  std::string bytes;
  std::size_t index = Transaction::kRefused;
  bool inStore = false;  // the player's VirtualStore copy of it
};

bool Edit(const std::string& old, const std::function<void(base::IniDocument&)>& change,
          std::string& bytes, std::string& why) {
  base::DecodedText decoded;
  if (!base::DecodeText(old, decoded, why)) return false;
  auto doc = base::IniDocument::Parse(decoded.text);
  change(doc);
  return base::EncodeText(doc.Text(), decoded.encoding, bytes, why);
}

// The bytes of a file the package ships, which its ini lines then edit.
bool ShippedBytes(const OpenedPackage& opened, const std::string& path, std::string& bytes,
                  std::string& why) {
  const base::UmodEntry* entry = opened.package.Find(path);
  if (!entry || entry->size > kMaxIniSize) {
    why = base::English(entry ? base::TextId::TooLargeForIni : base::TextId::NotInPackage);
    return false;
  }
  bytes.assign(static_cast<std::size_t>(entry->size), '\0');
  if (!opened.file->ReadAt(entry->offset, bytes.data(), bytes.size())) {
    why = base::English(base::TextId::PackageNoLongerRead);
    return false;
  }
  return true;
}

// The same line of the same file: an added line by its value too.
bool SameLine(const InstalledIniLine& a, const InstalledIniLine& b) {
  return base::IniNameEqual(a.file, b.file) && base::IniNameEqual(a.section, b.section) &&
         base::IniNameEqual(a.key, b.key) && a.added == b.added && (!a.added || a.value == b.value);
}

bool SameLine(const PackagePlan::IniEdit& edit, const InstalledIniLine& line) {
  return SameLine({edit.file, edit.section, edit.key, edit.value, edit.add, false, "", false},
                  line);
}

}  // namespace

InstallResult InstallPackage(platform::FileSystem& fs, const OpenedPackage& opened,
                             const std::string& gameDir, platform::Log& log,
                             const InstallProgress& progress, const InstalledGame* previous,
                             const StoreCopy* store) {
  InstallResult result;
  const PackagePlan& plan = opened.plan;
  Journal header;
  header.operation = "install";
  header.product = plan.product;
  header.packagePath = opened.path;
  header.packageCrc = opened.package.crc;
  Transaction transaction(fs, log, gameDir, header);
  auto below = [&](const std::string& path) { return base::JoinPath(gameDir, path); };
  // The ini files the game reads from the player's VirtualStore copy: a
  // change of that folder, journaled there.
  std::unique_ptr<Transaction> inStore;
  const std::string storeDir = store ? store->store.folder : std::string();
  // An earlier version's lines there are taken back from there, whether or
  // not the game still reads it.
  const bool storeLines =
      previous && std::any_of(previous->iniLines.begin(), previous->iniLines.end(),
                              [](const InstalledIniLine& line) { return line.inStore; });
  if (store && !storeDir.empty() && (store->store.virtualized || storeLines))
    inStore = std::make_unique<Transaction>(store->fs, log, storeDir, header);
  auto failed = [&] {
    transaction.Abandon();
    if (inStore) inStore->Abandon();
    bool rerun = transaction.rollbackFailed() || (inStore && inStore->rollbackFailed());
    std::string why = transaction.failure();
    std::string where = gameDir;
    if (inStore && !inStore->failure().empty()) {
      why = inStore->failure();
      where = storeDir;
    }
    result.message =
        base::Format(rerun ? base::TextId::InstallFailedRerun : base::TextId::InstallFailed,
                     {kPackageName, where, base::Translated(why)});
    return result;
  };

  // An earlier version of the same product: its ini lines the new one no
  // longer asks for are taken back in the same change, while still as it
  // left them; those it still asks for stay ours.
  const bool upgrade = previous && base::EqualNoCase(previous->product, plan.product);
  // Names are looked up by their folds, in sets and maps, never by a scan
  // of a list: an upgrade of a package of tens of thousands of files meets
  // each name of both versions a few times.
  std::set<std::string> shippedNow;
  for (const auto& file : plan.files) shippedNow.insert(base::FoldedName(file.path));
  auto shipped = [&](const std::string& name) { return shippedNow.count(base::FoldedName(name)); };
  // Whether the game reads a file from the VirtualStore copy, asked once a file.
  std::vector<std::pair<std::string, bool>> places;
  auto readFromStore = [&](const std::string& name) {
    for (const auto& [file, there] : places)
      if (base::IniNameEqual(file, name)) return there;
    bool there = inStore && !shipped(name) && ReadFromStore(store->fs, store->store, name, log);
    places.push_back({name, there});
    return there;
  };
  std::vector<InstalledIniLine> released, carried;
  if (upgrade)
    for (const InstalledIniLine& line : previous->iniLines) {
      bool asked = std::any_of(
          plan.iniEdits.begin(), plan.iniEdits.end(), [&](const PackagePlan::IniEdit& edit) {
            return SameLine(edit, line) && readFromStore(edit.file) == line.inStore;
          });
      (asked ? carried : released).push_back(line);
    }

  // The ini files and the record are read and edited first: whatever cannot
  // be kept faithfully refuses the install before anything is written.
  std::vector<EditedText> texts;
  std::vector<InstalledIniLine> changedLines;
  std::vector<std::pair<std::string, bool>> iniFiles;  // and whether in the store
  auto note = [&](const std::string& file, bool there) {
    if (std::none_of(iniFiles.begin(), iniFiles.end(), [&](const std::pair<std::string, bool>& f) {
          return base::IniNameEqual(f.first, file) && f.second == there;
        }))
      iniFiles.push_back({file, there});
  };
  for (const auto& edit : plan.iniEdits) note(edit.file, readFromStore(edit.file));
  for (const auto& line : released) note(line.file, line.inStore && inStore);
  std::set<std::string> edited;  // package files that are edited too
  for (const auto& iniFile : iniFiles) {
    const std::string& name = iniFile.first;  // (lambdas below take it: no binding)
    const bool there = iniFile.second;
    platform::FileSystem& at = there ? store->fs : fs;
    std::vector<InstalledIniLine> releasedHere;
    for (const InstalledIniLine& line : released)
      if ((line.inStore && inStore) == there) releasedHere.push_back(line);
    std::string path = there ? base::JoinPath(storeDir, name) : below(name), why, old;
    // A file the package ships is copied, then edited, as the game's
    // installer does it: its edits are part of the file, which comes whole.
    const bool ours = shipped(name);
    // A game makes its ini files from its defaults at first start; a file
    // holding only the package's lines would stand in for all of them.
    if (!ours && !at.FileExists(path)) {
      log.Write("\"" + path + "\" is not there: its lines are not added");
      continue;
    }
    EditedText text{name, "", Transaction::kRefused, there};
    auto change = [&](base::IniDocument& doc) {
      if (!ours && TakeBackLines(doc, name, releasedHere, log))
        log.Write("take back the earlier version's lines in \"" + path + "\"");
      for (const auto& edit : plan.iniEdits) {
        if (!base::IniNameEqual(edit.file, name) || readFromStore(edit.file) != there) continue;
        InstalledIniLine line{name, edit.section, edit.key, edit.value, edit.add, false, "", there};
        if (edit.add) {
          // A line that was there already is not ours to take back.
          if (doc.Add(edit.section, edit.key, edit.value) && !ours) changedLines.push_back(line);
        } else {
          std::vector<std::string> old = doc.Values(edit.section, edit.key);
          line.hadOld = !old.empty();
          line.old = line.hadOld ? old.front() : "";
          doc.Set(edit.section, edit.key, edit.value);
          if ((!line.hadOld || line.old != edit.value) && !ours) changedLines.push_back(line);
        }
        log.Write(std::string(edit.add ? "add" : "set") + " \"" + path + "\" [" + edit.section +
                  "] " + edit.key + "=" + edit.value);
      }
    };
    if (!(ours ? ShippedBytes(opened, name, old, why) : ReadSmallFile(at, path, old, why)) ||
        !Edit(old, change, text.bytes, why)) {
      transaction.Fail(path, why);
      return failed();
    }
    if (ours) edited.insert(base::FoldedName(name));
    if (ours || text.bytes != old) texts.push_back(std::move(text));
  }
  // The record, last: the game's installer can take the package back out.
  std::vector<std::string> olderOnly;
  std::set<std::string> stillCounted;  // of those, files another product counts too
  {
    std::string manifest = below(kRecordName), why, refusal, old;
    auto change = [&](base::IniDocument& record) {
      refusal = RecordRefusal(record, plan);
      if (!refusal.empty()) return;
      std::set<std::string> older;  // each once, however the record spells it
      for (const std::string& file : record.Values(plan.product, "File"))
        if (!shippedNow.count(base::FoldedName(file)) &&
            older.insert(base::FoldedName(file)).second)
          olderOnly.push_back(file);
      RecordInstall(record, plan);
      // The earlier version's files the new one lacks: the product no
      // longer counts them; one another product counts stays theirs. (Each
      // key's first line is its count, as the game's installer reads it.)
      std::map<std::string, int> counts;
      for (const auto& [key, value] : record.Lines("RefCounts"))
        counts.emplace(base::FoldedName(key), RefCount(value));
      std::vector<std::pair<std::string, std::string>> lowered;
      std::set<std::string> uncounted;
      for (const std::string& file : olderOnly) {
        std::string key = "File:" + file;
        auto count = counts.find(base::FoldedName(key));
        if (count != counts.end() && count->second > 1) {
          lowered.push_back({key, std::to_string(count->second - 1)});
          stillCounted.insert(base::FoldedName(file));
        } else {
          uncounted.insert(base::FoldedName(key));
        }
      }
      record.SetAll("RefCounts", lowered);
      record.RemoveLines("RefCounts", [&](const std::string& k, const std::string&) {
        return uncounted.count(base::FoldedName(k)) > 0;
      });
    };
    EditedText text{kRecordName, "", Transaction::kRefused};
    if ((fs.FileExists(manifest) && !ReadSmallFile(fs, manifest, old, why)) ||
        !Edit(old, change, text.bytes, why) || !refusal.empty()) {
      transaction.Fail(manifest, refusal.empty() ? why : refusal);
      return failed();
    }
    texts.push_back(std::move(text));
  }

  struct Writing {
    const PackagePlan::FileCopy* file;
    const base::UmodEntry* entry;
    std::size_t index;
    std::unique_ptr<platform::OutputFile> out;  // while its bytes come in
    std::uint32_t sum = base::kUmodCrcStart;
  };
  std::vector<Writing> pending;
  for (const auto& file : plan.files) {
    if (edited.count(base::FoldedName(file.path))) continue;  // one of the texts
    std::size_t index = transaction.PlanReplace(file.path);
    if (index == Transaction::kRefused) return failed();
    pending.push_back({&file, opened.package.Find(file.path), index, nullptr});
    transaction.PlanFolder(base::TextBeforeLastBackslash(file.path));
  }
  bool storeChanged = false;
  for (EditedText& text : texts) {
    if (text.inStore) {
      text.index = inStore->PlanReplace(text.path);
      if (text.index == Transaction::kRefused) return failed();
      storeChanged = true;
      continue;
    }
    text.index = transaction.PlanReplace(text.path);
    if (text.index == Transaction::kRefused) return failed();
    transaction.PlanFolder(base::TextBeforeLastBackslash(text.path));
  }
  for (const std::string& folder : plan.folders) transaction.PlanFolder(folder);
  std::map<std::string, const InstalledFile*> earlier;  // the last of each name
  if (upgrade)
    for (const InstalledFile& f : previous->files) earlier[base::FoldedName(f.path)] = &f;
  for (const std::string& file : olderOnly) {
    std::string path;
    auto found = earlier.find(base::FoldedName(file));
    const InstalledFile* known = found == earlier.end() ? nullptr : found->second;
    if (std::any_of(texts.begin(), texts.end(),
                    [&](const EditedText& text) { return base::IniNameEqual(text.path, file); })) {
      log.Write("keep \"" + below(file) + "\": of the earlier version, and edited by this one");
      continue;
    }
    if (stillCounted.count(base::FoldedName(file))) {
      log.Write("keep \"" + below(file) +
                "\": of the earlier version, and counted by another "
                "product");
      continue;
    }
    if (!base::SafeRelativeName(file, path) || !known ||
        !FileHolds(fs, below(path), known->size, known->crc)) {
      log.Write("keep \"" + below(file) +
                "\": of the earlier version, and not as it was installed");
      continue;
    }
    JournalEntry checked;
    checked.size = known->size;
    checked.crc = known->crc;
    if (transaction.PlanRemove(path, &checked) == Transaction::kRefused) return failed();
  }
  if (!transaction.Begin()) return failed();
  if (storeChanged && !inStore->Begin()) return failed();

  auto stopped = [&](const std::string& file) {
    result.stopped = true;
    transaction.Fail(file, base::English(base::TextId::StoppedByPlayer));
    failed();
    if (!transaction.rollbackFailed())
      result.message = std::string(base::Text(base::TextId::InstallStopped));
    return result;
  };
  // One read from start to end, each file's bytes into its new file on the
  // way; a package not checked yet has its CRC checked on the way too, and
  // nothing goes into place unless it is right. A file is made when its
  // first byte comes and finished with its last, so that a package of many
  // small files holds few open; entries that share bytes (a package may
  // point several at the same bytes) beyond kMaxOpen at once are summed on
  // the way and written after, from a second read checked against that sum.
  std::stable_sort(pending.begin(), pending.end(), [](const Writing& a, const Writing& b) {
    return a.entry->offset < b.entry->offset;
  });
  constexpr std::size_t kMaxOpen = 16;
  const std::uint64_t body = opened.package.bodySize;
  std::uint32_t sum = base::kUmodCrcStart;
  std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, body + 1)));
  std::size_t next = 0, writing = 0;
  std::vector<Writing*> started;  // begun and not yet ended, in the package's order
  std::vector<Writing*> later;    // summed, to be written after the read
  const base::UmodCrcCombiner combiner;
  auto End = [](const Writing& w) { return std::uint64_t{w.entry->offset} + w.entry->size; };
  std::string current, why;
  auto record = [&](Writing& w) {
    if (!transaction.Written(w.index, w.entry->size, ~w.sum)) return false;
    result.files.push_back({w.file->path, w.entry->size, ~w.sum});
    return true;
  };
  // On the disk before the commit, and so before any file it replaces goes:
  // a power cut after the install must not find it empty. Files wholly
  // written are flushed a few together, which the system's journal makes
  // cheaper than one by one.
  std::vector<Writing*> whole;
  auto flush = [&] {
    for (Writing* w : whole) {
      if (!w->out->Flush(why) || !w->out->Finish(why)) {
        transaction.Fail(below(w->file->path), why);
        return false;
      }
      w->out.reset();
      --writing;
      if (!record(*w)) return false;
    }
    whole.clear();
    return true;
  };
  auto finish = [&](Writing& w) {
    (w.out ? whole : later).push_back(&w);
    return true;
  };
  auto start = [&](Writing& w) {
    current = w.file->path;
    if (writing == kMaxOpen && !flush()) return false;
    if (writing < kMaxOpen) {
      w.out = transaction.CreateNew(w.index);
      if (!w.out) return false;
      ++writing;
    }
    if (w.entry->size == 0) return finish(w);
    started.push_back(&w);
    return true;
  };
  for (std::uint64_t at = 0; at <= body;) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), body - at));
    if (n && !opened.file->ReadAt(at, buffer.data(), n)) {
      transaction.Fail(opened.path, base::English(base::TextId::PackageNoLongerRead));
      return failed();
    }
    const std::uint64_t end = at + n;
    // The bytes are summed once, in pieces cut where a file starts or ends;
    // each piece's sum joins the package's and those of the files it is in,
    // which are all the files begun and not yet ended.
    for (std::uint64_t from = at;;) {
      // Files that start here (or, at the very end, empty ones there).
      while (next < pending.size() && pending[next].entry->offset == from && (from < end || n == 0))
        if (!start(pending[next++])) return failed();
      if (from == end) break;
      std::uint64_t to = end;
      if (next < pending.size()) to = std::min<std::uint64_t>(to, pending[next].entry->offset);
      for (const Writing* w : started) to = std::min(to, End(*w));
      const char* bytes = buffer.data() + (from - at);
      const auto length = static_cast<std::size_t>(to - from);
      std::uint32_t piece = base::UmodCrc(0, bytes, length);
      if (!opened.crcChecked) sum = combiner.Combine(sum, piece, length);
      for (Writing* w : started) {
        w->sum = combiner.Combine(w->sum, piece, length);
        if (w->out && !w->out->Write(bytes, length, why)) {
          transaction.Fail(below(w->file->path), why);
          return failed();
        }
      }
      from = to;
      for (auto it = started.begin(); it != started.end();) {
        if (End(**it) != from) {
          ++it;
          continue;
        }
        if (!finish(**it)) return failed();
        it = started.erase(it);
      }
    }
    if (!flush()) return failed();
    if (progress && !progress(end, body, current)) return stopped(opened.path);
    if (n == 0) break;
    at = end;
  }
  if (!opened.crcChecked && ~sum != opened.package.crc) {
    transaction.Fail(opened.path, base::English(base::TextId::CrcWrong));
    log.Write("package \"" + opened.path + "\": refused, CRC");
    failed();
    result.damaged = true;
    if (!transaction.rollbackFailed())
      result.message = base::UmodFaultText(kPackageName, base::UmodFault::WrongCrc);
    return result;
  }
  for (Writing* w : later) {
    if (progress && !progress(body, body, w->file->path)) return stopped(opened.path);
    w->out = transaction.CreateNew(w->index);
    if (!w->out) return failed();
    std::uint32_t again = base::kUmodCrcStart;
    for (std::uint64_t at = w->entry->offset; at < End(*w);) {
      auto n = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), End(*w) - at));
      if (!opened.file->ReadAt(at, buffer.data(), n)) {
        transaction.Fail(opened.path, base::English(base::TextId::PackageNoLongerRead));
        return failed();
      }
      again = base::UmodCrc(again, buffer.data(), n);
      if (!w->out->Write(buffer.data(), n, why)) {
        transaction.Fail(below(w->file->path), why);
        return failed();
      }
      at += n;
    }
    // Other bytes than those the package's sum was checked over.
    if (again != w->sum) {
      transaction.Fail(opened.path, base::English(base::TextId::PackageNoLongerRead));
      return failed();
    }
    ++writing;
    whole.push_back(w);
    if (!flush()) return failed();
  }
  for (const EditedText& text : texts) {
    if (!(text.inStore ? *inStore : transaction).WriteNew(text.index, text.bytes)) return failed();
    if (edited.count(base::FoldedName(text.path)))
      result.files.push_back(
          {text.path, text.bytes.size(),
           ~ContentCrc(base::kUmodCrcStart, text.bytes.data(), text.bytes.size())});
  }
  // The last moment a stop can undo it all.
  if (progress && !progress(body, body, std::string())) return stopped(opened.path);
  if (!transaction.Commit()) return failed();
  log.Write("package installed into \"" + gameDir + "\" and recorded in \"" + below(kRecordName) +
            "\"");
  result.ok = true;
  result.leftOver = transaction.leftOver();
  // Then the copy the game reads: it is put back whole when it cannot be
  // changed whole, and its lines are then not ours.
  if (storeChanged) {
    if (inStore->Commit()) {
      log.Write("the lines for the game's VirtualStore copy are in \"" + storeDir + "\"");
      if (result.leftOver.empty()) result.leftOver = inStore->leftOver();
    } else {
      inStore->Abandon();
      result.storeFailed = inStore->failure();
      log.Write("the lines for \"" + storeDir + "\" were not added: " + result.storeFailed);
      changedLines.erase(std::remove_if(changedLines.begin(), changedLines.end(),
                                        [](const InstalledIniLine& line) { return line.inStore; }),
                         changedLines.end());
    }
  }
  // The earlier version's lines this one asks for again stay ours.
  for (const InstalledIniLine& line : carried)
    if (std::none_of(changedLines.begin(), changedLines.end(),
                     [&](const InstalledIniLine& now) { return SameLine(now, line); }))
      changedLines.push_back(line);
  result.iniLines = std::move(changedLines);
  return result;
}

}  // namespace integration
