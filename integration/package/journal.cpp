#include "integration/package/journal.h"

#include "base/tab_fields.h"
#include "base/texts.h"
#include "base/umod_crc.h"
#include "base/umod_package.h"

namespace integration {

namespace {

constexpr std::size_t kMaxEntries = 70000;  // a package's files, its ini files and its record

}  // namespace

std::uint32_t ContentCrc(std::uint32_t sum, const void* data, std::size_t size) {
  return base::UmodCrc(sum, data, size);
}

std::string JournalText(const Journal& journal, bool commit) {
  std::string text = commit ? "InstallOstvane commit 1\n" : "InstallOstvane journal 1\n";
  text += "operation\t" + journal.operation + "\n";
  text += "product\t" + journal.product + "\n";
  text += "package\t" + journal.packagePath + "\t" + std::to_string(journal.packageCrc) + "\n";
  for (const std::string& folder : journal.newFolders) text += "folder\t" + folder + "\n";
  for (const JournalEntry& entry : journal.entries) {
    bool replace = entry.kind == JournalEntry::Kind::Replace;
    text += std::string(replace ? "replace" : "remove") + "\t" + entry.path +
            (entry.existed ? "\texisted" : "\tnew");
    if (commit && replace)
      text += "\t" + std::to_string(entry.size) + "\t" + std::to_string(entry.crc);
    text += "\n";
  }
  // A file cut short, or emptied by a power cut, is told from a whole one.
  std::uint32_t sum = ~ContentCrc(base::kUmodCrcStart, text.data(), text.size());
  return text + "end\t" + std::to_string(sum) + "\n";
}

bool ReadJournalText(const std::string& text, Journal& journal, std::string& why) {
  journal = Journal();
  std::size_t endAt = text.rfind("end\t");
  std::uint64_t sum = 0;
  if (endAt == std::string::npos || text.empty() || text.back() != '\n' ||
      !base::ParseDecimal(text.substr(endAt + 4, text.size() - endAt - 5), sum) ||
      sum != ~ContentCrc(base::kUmodCrcStart, text.data(), endAt)) {
    why = base::English(base::TextId::NotWhole);
    return false;
  }
  std::size_t next = 0;
  bool first = true;
  while (next < endAt) {
    std::size_t end = text.find('\n', next);
    std::vector<std::string> f = base::SplitTabs(text.substr(next, end - next));
    next = end + 1;
    if (first) {
      first = false;
      journal.committed = f.size() == 1 && f[0] == "InstallOstvane commit 1";
      if (!journal.committed && !(f.size() == 1 && f[0] == "InstallOstvane journal 1")) {
        why = base::English(base::TextId::NotOurJournal);
        return false;
      }
      continue;
    }
    const bool commit = journal.committed;
    std::uint64_t a = 0, b = 0;
    if (f.size() == 2 && f[0] == "operation" && (f[1] == "install" || f[1] == "remove")) {
      journal.operation = f[1];
    } else if (f.size() == 2 && f[0] == "product") {
      journal.product = f[1];
    } else if (f.size() == 3 && f[0] == "package" && base::ParseDecimal(f[2], a) &&
               a <= 0xFFFFFFFFu) {
      journal.packagePath = f[1];
      journal.packageCrc = static_cast<std::uint32_t>(a);
    } else if (f.size() == 2 && f[0] == "folder" && base::IsSafeRelativePath(f[1])) {
      journal.newFolders.push_back(f[1]);
    } else if (f.size() >= 3 && (f[0] == "replace" || f[0] == "remove") &&
               base::IsSafeRelativePath(f[1]) && (f[2] == "existed" || f[2] == "new") &&
               journal.entries.size() < kMaxEntries) {
      JournalEntry entry;
      entry.kind = f[0] == "replace" ? JournalEntry::Kind::Replace : JournalEntry::Kind::Remove;
      entry.path = f[1];
      entry.existed = f[2] == "existed";
      bool sized = commit && entry.kind == JournalEntry::Kind::Replace;
      if (f.size() != (sized ? 5u : 3u) ||
          (sized &&
           !(base::ParseDecimal(f[3], a) && base::ParseDecimal(f[4], b) && b <= 0xFFFFFFFFu))) {
        why = base::English(base::TextId::LineNotUnderstood);
        return false;
      }
      entry.size = a;
      entry.crc = static_cast<std::uint32_t>(b);
      journal.entries.push_back(entry);
    } else {
      why = base::English(base::TextId::LineNotUnderstood);
      return false;
    }
  }
  if (journal.operation.empty()) {
    why = base::English(base::TextId::NoOperation);
    return false;
  }
  return true;
}

}  // namespace integration
