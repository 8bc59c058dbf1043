/*
 * Turns a Journal into tab-separated lines closed by a checksum line, and reads such text back.
 * Writing builds the whole text in memory. Reading gathers chunks into lines and passes them to a
 * parser that moves through fixed stages, filling the Journal as it goes; the result counts only
 * once the closing sum matches. JournalText and JournalLines hold the two halves of one format,
 * and JournalFits mirrors the parser's limits, so a change to one has to be made in the others.
 */
#include "integration/package/journal.h"

#include "base/tab_fields.h"
#include "base/texts.h"
#include "base/umod_crc.h"
#include "base/umod_package.h"

#include <algorithm>
#include <cstring>

namespace integration {

namespace {

using Kind = JournalEntry::Kind;

// The lines of a journal, checked one by one in the order they are written:
// the first line, operation, product, package, the folders, the entries.
class JournalLines {
 public:
  explicit JournalLines(Journal& journal) : journal_(journal) {}

  // False, with the reason, for a line not understood where it stands.
  bool Take(const std::string& line, std::string& why) {
    std::vector<std::string> f = base::SplitTabs(line);
    if (next_ == Stage::First) {
      // Set first because the entry lines depend on it: only a commit may carry sizes and CRCs.
      journal_.committed = f.size() == 1 && f[0] == "InstallOstvane commit 1";
      if (!journal_.committed && !(f.size() == 1 && f[0] == "InstallOstvane journal 1"))
        return Refuse(base::TextId::NotOurJournal, why);
      next_ = Stage::Operation;
      return true;
    }
    // Both stay 0 unless a line's numbers are parsed into them, so an entry without size and CRC
    // is stored with zeros.
    std::uint64_t a = 0, b = 0;
    if (next_ == Stage::Operation) {
      if (!(f.size() == 2 && f[0] == "operation" && (f[1] == "install" || f[1] == "remove")))
        return Refuse(base::TextId::NoOperation, why);
      journal_.operation = f[1];
      next_ = Stage::Product;
    } else if (next_ == Stage::Product) {
      if (!(f.size() == 2 && f[0] == "product" && f[1].size() <= kMaxJournalText))
        return Refuse(base::TextId::LineNotUnderstood, why);
      journal_.product = f[1];
      next_ = Stage::Package;
    } else if (next_ == Stage::Package) {
      if (!(f.size() == 3 && f[0] == "package" && f[1].size() <= kMaxJournalText &&
            base::ParseDecimal(f[2], a) && a <= 0xFFFFFFFFu))
        return Refuse(base::TextId::LineNotUnderstood, why);
      journal_.packagePath = f[1];
      journal_.packageCrc = static_cast<std::uint32_t>(a);
      // Folders are optional: from here a line is tried as a folder first, and anything else falls
      // through to the entries.
      next_ = Stage::Folders;
    } else if (next_ == Stage::Folders && f.size() == 2 && f[0] == "folder") {
      if (!base::IsSafeRelativePath(f[1]) || journal_.newFolders.size() >= kMaxJournalFolders)
        return Refuse(base::TextId::LineNotUnderstood, why);
      journal_.newFolders.push_back(f[1]);
    } else {
      // The first line that is no folder closes the folder stage for good; a folder line after an
      // entry ends up here and fails the replace or remove test.
      next_ = Stage::Entries;
      if (!(f.size() >= 3 && (f[0] == "replace" || f[0] == "remove") &&
            base::IsSafeRelativePath(f[1]) && (f[2] == "existed" || f[2] == "new") &&
            journal_.entries.size() < kMaxJournalEntries))
        return Refuse(base::TextId::LineNotUnderstood, why);
      JournalEntry entry;
      entry.kind = f[0] == "replace" ? Kind::Replace : Kind::Remove;
      entry.path = f[1];
      entry.existed = f[2] == "existed";
      bool sized = journal_.committed && entry.kind == Kind::Replace;
      // A removed file's content, when it was checked (see JournalEntry).
      entry.known = journal_.committed && entry.kind == Kind::Remove && f.size() == 5;
      sized = sized || entry.known;
      // The field count must fit the case exactly: five for a replace in a commit, three or five
      // for a remove there, three for anything in a plain journal. So "remove", a path, "existed",
      // 1200 and 77 is taken from a commit with known set, and refused in a journal.
      if (f.size() != (sized ? 5u : 3u) ||
          (sized &&
           !(base::ParseDecimal(f[3], a) && base::ParseDecimal(f[4], b) && b <= 0xFFFFFFFFu)))
        return Refuse(base::TextId::LineNotUnderstood, why);
      entry.size = a;
      entry.crc = static_cast<std::uint32_t>(b);
      journal_.entries.push_back(std::move(entry));
    }
    return true;
  }

  // After the last line: false, with the reason, when the first ones are missing.
  bool Done(std::string& why) const {
    if (next_ == Stage::First) return Refuse(base::TextId::NotOurJournal, why);
    if (next_ == Stage::Operation) return Refuse(base::TextId::NoOperation, why);
    // Product, package or both are missing. Stopping at Folders or Entries is fine, so a journal
    // with no folders and no entries is accepted.
    if (next_ < Stage::Folders) return Refuse(base::TextId::LineNotUnderstood, why);
    return true;
  }

 private:
  // Declared in the order the lines come, since Done compares stages with <.
  enum class Stage { First, Operation, Product, Package, Folders, Entries };
  static bool Refuse(base::TextId text, std::string& why) {
    why = base::English(text);
    return false;
  }
  Journal& journal_;
  Stage next_ = Stage::First;
};

// Bytes in memory, read as a file is.
class TextInput : public base::InputFile {
 public:
  explicit TextInput(const std::string& text) : text_(text) {}
  std::uint64_t Size() const override { return text_.size(); }
  bool ReadAt(std::uint64_t offset, void* data, std::size_t size) override {
    // The offset is tested first, so the subtraction cannot wrap below zero.
    if (offset > text_.size() || size > text_.size() - offset) return false;
    text_.copy(static_cast<char*>(data), size, static_cast<std::size_t>(offset));
    return true;
  }

 private:
  const std::string& text_;
};

}  // namespace

std::uint32_t ContentCrc(std::uint32_t sum, const void* data, std::size_t size) {
  return base::UmodCrc(sum, data, size);
}

// Checks the same counts, lengths and paths that JournalLines::Take refuses, so that a journal is
// turned down before it is written rather than when it is needed.
bool JournalFits(const Journal& journal) {
  if (journal.entries.size() > kMaxJournalEntries ||
      journal.newFolders.size() > kMaxJournalFolders || journal.product.size() > kMaxJournalText ||
      journal.packagePath.size() > kMaxJournalText)
    return false;
  for (const std::string& folder : journal.newFolders)
    if (!base::IsSafeRelativePath(folder)) return false;
  for (const JournalEntry& entry : journal.entries)
    if (!base::IsSafeRelativePath(entry.path)) return false;
  return true;
}

// The parameter decides the form written; journal.committed is not looked at.
std::string JournalText(const Journal& journal, bool commit) {
  std::string text = commit ? "InstallOstvane commit 1\n" : "InstallOstvane journal 1\n";
  text += "operation\t" + journal.operation + "\n";
  text += "product\t" + journal.product + "\n";
  text += "package\t" + journal.packagePath + "\t" + std::to_string(journal.packageCrc) + "\n";
  for (const std::string& folder : journal.newFolders) text += "folder\t" + folder + "\n";
  for (const JournalEntry& entry : journal.entries) {
    bool replace = entry.kind == Kind::Replace;
    text += std::string(replace ? "replace" : "remove") + "\t" + entry.path +
            (entry.existed ? "\texisted" : "\tnew");
    // A plain journal leaves out the numbers even for a known remove, as the reader would refuse
    // them there.
    if (commit && (replace || entry.known))
      text += "\t" + std::to_string(entry.size) + "\t" + std::to_string(entry.crc);
    text += "\n";
  }
  // A file cut short, or emptied by a power cut, is told from a whole one.
  std::uint32_t sum = ~ContentCrc(base::kUmodCrcStart, text.data(), text.size());
  // The end line is not part of the sum. Its newline is needed: the reader handles a line only
  // once it has seen its end.
  return text + "end\t" + std::to_string(sum) + "\n";
}

// On any failure the journal is left empty, never half filled, and why is written only then.
bool ReadJournal(base::InputFile& file, Journal& journal, std::string& why, std::size_t chunk) {
  journal = Journal();
  auto refuse = [&](base::TextId text) {
    journal = Journal();
    why = base::English(text);
    return false;
  };
  const std::uint64_t size = file.Size();
  if (size > kMaxJournalSize) return refuse(base::TextId::NotOurJournal);
  // At least one byte, so that a chunk of 0 still moves the loop forward.
  std::vector<char> buffer(
      static_cast<std::size_t>(std::max<std::uint64_t>(1, std::min<std::uint64_t>(chunk, size))));
  JournalLines lines(journal);
  std::string line, refused;
  std::uint32_t sum = base::kUmodCrcStart;
  bool ended = false, whole = false;
  for (std::uint64_t at = 0; at < size && !ended;) {
    auto n = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - at));
    if (!file.ReadAt(at, buffer.data(), n)) return refuse(base::TextId::CannotBeRead);
    at += n;
    for (const char *p = buffer.data(), *stop = p + n; p < stop && !ended;) {
      const auto* eol = static_cast<const char*>(std::memchr(p, '\n', stop - p));
      const char* to = eol ? eol : stop;
      // Tested before the bytes are added, which bounds the memory a file without newlines can
      // take. The limit leaves out the newline: 98,320 bytes pass, one more is refused.
      if (line.size() + static_cast<std::size_t>(to - p) > kMaxJournalLine)
        return refuse(base::TextId::LineNotUnderstood);
      line.append(p, to);
      // The line goes on in the next chunk; what was read of it waits in line.
      if (!eol) break;
      p = eol + 1;
      if (line.compare(0, 4, "end\t") == 0) {
        // The last line, and the sum of all before it.
        std::uint64_t recorded = 0;
        ended = true;
        // Nothing may follow the end line, neither in this chunk (p == stop) nor in the rest of
        // the file (at == size).
        whole = p == stop && at == size && base::ParseDecimal(line.substr(4), recorded) &&
                recorded == static_cast<std::uint32_t>(~sum);
      } else {
        // The newline was stripped from line, so it is summed separately to cover the same bytes
        // JournalText summed.
        sum = ContentCrc(sum, line.data(), line.size());
        sum = ContentCrc(sum, "\n", 1);
        // What a file that is not whole says is not believed: refused
        // lines are told only once the file is known whole.
        if (refused.empty()) lines.Take(line, refused);
      }
      line.clear();
    }
  }
  // Also reached by an empty file or one with no end line. It comes before the parser's reason, so
  // a damaged file is reported as damaged and not as badly worded.
  if (!whole) return refuse(base::TextId::NotWhole);
  // Done runs only if no line was refused, so the first reason found is the one reported.
  if (!refused.empty() || !lines.Done(refused)) {
    journal = Journal();
    why = refused;
    return false;
  }
  return true;
}

bool ReadJournalText(const std::string& text, Journal& journal, std::string& why) {
  TextInput input(text);
  return ReadJournal(input, journal, why);
}

}  // namespace integration
