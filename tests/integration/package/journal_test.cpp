// The journal read back as it was written: a line at a time, whatever the
// chunks it is read in, up to the largest change there can be.
#include "integration/package/journal.h"

#include <gtest/gtest.h>

#include "base/umod_crc.h"

namespace {

using integration::Journal;
using integration::JournalEntry;

bool Same(const Journal& a, const Journal& b) {
  if (a.operation != b.operation || a.product != b.product || a.packagePath != b.packagePath ||
      a.packageCrc != b.packageCrc || a.newFolders != b.newFolders || a.committed != b.committed ||
      a.entries.size() != b.entries.size())
    return false;
  for (std::size_t i = 0; i < a.entries.size(); ++i) {
    const JournalEntry &x = a.entries[i], &y = b.entries[i];
    if (x.kind != y.kind || x.path != y.path || x.existed != y.existed || x.size != y.size ||
        x.crc != y.crc || x.known != y.known)
      return false;
  }
  return true;
}

// A name of exactly `length` bytes below the game's folder, told apart by `n`.
std::string LongPath(std::size_t n, std::size_t length) {
  std::string path = "Textures\\T" + std::to_string(n) + "\\";
  return path + std::string(length - path.size(), 'x');
}

Journal Small(bool committed) {
  Journal journal;
  journal.operation = "install";
  journal.product = "OstvaneDemo";
  journal.packagePath = "C:\\Setup\\OstvaneDemo.umod";
  journal.packageCrc = 4000000000u;
  journal.newFolders = {"Ostvane", "Ostvane\\Saves"};
  journal.entries = {{JournalEntry::Kind::Replace, "System\\OstvaneDemo.u", false, 524, 7},
                     {JournalEntry::Kind::Replace, "System\\Manifest.ini", true, 40, 4294967295u},
                     {JournalEntry::Kind::Remove, "Maps\\OST-Old.unr", true, 0, 0},
                     {JournalEntry::Kind::Remove, "Maps\\OST-Gone.unr", true, 2000, 99, true}};
  if (!committed)
    for (JournalEntry& entry : journal.entries) {
      entry.size = entry.crc = 0;
      entry.known = false;
    }
  journal.committed = committed;
  return journal;
}

class ChunkedInput : public base::InputFile {
 public:
  explicit ChunkedInput(const std::string& bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  bool ReadAt(std::uint64_t offset, void* data, std::size_t size) override {
    largest = std::max(largest, size);
    if (offset > bytes_.size() || size > bytes_.size() - offset) return false;
    bytes_.copy(static_cast<char*>(data), size, static_cast<std::size_t>(offset));
    return true;
  }
  std::size_t largest = 0;

 private:
  const std::string& bytes_;
};

}  // namespace

TEST(Journal, ReadInAnyChunksItIsWhatWasWrittenAndACutOneIsNot) {
  for (bool committed : {false, true}) {
    SCOPED_TRACE(committed ? "commit" : "journal");
    const Journal written = Small(committed);
    const std::string text = integration::JournalText(written, committed);
    for (std::size_t chunk = 1; chunk <= text.size() + 1; ++chunk) {
      SCOPED_TRACE("chunks of " + std::to_string(chunk));
      ChunkedInput input(text);
      Journal read;
      std::string why;
      ASSERT_TRUE(integration::ReadJournal(input, read, why, chunk)) << why;
      EXPECT_TRUE(Same(read, written));
      EXPECT_LE(input.largest, chunk);
      // Cut anywhere, in the same chunks: not whole.
      std::string cut = text.substr(0, chunk % text.size());
      ChunkedInput shorter(cut);
      EXPECT_FALSE(integration::ReadJournal(shorter, read, why, chunk));
      EXPECT_EQ(why, "it is not whole");
      EXPECT_TRUE(read.operation.empty());
    }
  }
}

TEST(Journal, TheLargestChangeThereCanBeIsReadBack) {
  // Every bound at once: as many entries and folders as a change holds, each
  // path as long as a package may name it, the longest sizes and CRCs.
  Journal journal;
  journal.operation = "install";
  journal.product = std::string(integration::kMaxJournalText, 'p');
  journal.packagePath = "C:\\" + std::string(integration::kMaxJournalText - 3, 'q');
  journal.packageCrc = 4294967295u;
  journal.committed = true;
  for (std::size_t i = 0; i < integration::kMaxJournalFolders; ++i)
    journal.newFolders.push_back(LongPath(i, base::kUmodMaxPathLength));
  for (std::size_t i = 0; i < integration::kMaxJournalEntries; ++i)
    journal.entries.push_back({JournalEntry::Kind::Replace, LongPath(i, base::kUmodMaxPathLength),
                               true, 9999999999999999999u, 4294967295u});
  ASSERT_TRUE(integration::JournalFits(journal));
  const std::string text = integration::JournalText(journal, true);
  // The bound is that file's size, but for what its first line and the
  // digits of its end's sum may lack.
  EXPECT_LE(text.size(), integration::kMaxJournalSize);
  EXPECT_GT(text.size() + 12, integration::kMaxJournalSize);
  Journal read;
  std::string why;
  ASSERT_TRUE(integration::ReadJournalText(text, read, why)) << why;
  EXPECT_TRUE(Same(read, journal));
}

TEST(Journal, OneEntryOrFolderMoreThanAChangeHoldsIsRefused) {
  for (bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "folders" : "entries");
    Journal journal = Small(true);
    const std::size_t count =
        folder ? integration::kMaxJournalFolders : integration::kMaxJournalEntries;
    for (std::size_t i = folder ? journal.newFolders.size() : journal.entries.size(); i < count;
         ++i)
      if (folder)
        journal.newFolders.push_back("F" + std::to_string(i));
      else
        journal.entries.push_back(
            {JournalEntry::Kind::Remove, "M" + std::to_string(i), true, 0, 0});
    Journal read;
    std::string why;
    EXPECT_TRUE(integration::JournalFits(journal));
    EXPECT_TRUE(integration::ReadJournalText(integration::JournalText(journal, true), read, why))
        << why;
    if (folder)
      journal.newFolders.push_back("Extra");
    else
      journal.entries.push_back({JournalEntry::Kind::Remove, "Extra", true, 0, 0});
    EXPECT_FALSE(integration::JournalFits(journal));
    EXPECT_FALSE(integration::ReadJournalText(integration::JournalText(journal, true), read, why));
    EXPECT_EQ(why, "a line of it is not understood");
  }
}

TEST(Journal, ACommitWhoseRemovedFilesHaveNoSizesIsReadAsBefore) {
  // As the commits of earlier versions of this program are: every removed
  // file kept aside, none named by its content.
  std::string text =
      "InstallOstvane commit 1\noperation\tinstall\nproduct\tOstvaneDemo\n"
      "package\tC:\\Setup\\OstvaneDemo.umod\t7\n"
      "replace\tSystem\\OstvaneDemo.u\tnew\t524\t7\nremove\tMaps\\OST-Old.unr\texisted\n";
  std::uint32_t sum = ~integration::ContentCrc(base::kUmodCrcStart, text.data(), text.size());
  text += "end\t" + std::to_string(sum) + "\n";
  Journal read;
  std::string why;
  ASSERT_TRUE(integration::ReadJournalText(text, read, why)) << why;
  ASSERT_EQ(read.entries.size(), 2u);
  const JournalEntry& removed = read.entries[1];
  EXPECT_EQ(removed.kind, JournalEntry::Kind::Remove);
  EXPECT_TRUE(removed.existed);
  EXPECT_FALSE(removed.known);
  // A journal (not a commit) names no content: sizes there are refused.
  std::string journal =
      "InstallOstvane journal 1\noperation\tinstall\nproduct\tP\npackage\tC:\\P.umod\t7\n"
      "remove\tMaps\\OST-Old.unr\texisted\t10\t7\n";
  sum = ~integration::ContentCrc(base::kUmodCrcStart, journal.data(), journal.size());
  journal += "end\t" + std::to_string(sum) + "\n";
  EXPECT_FALSE(integration::ReadJournalText(journal, read, why));
  EXPECT_EQ(why, "a line of it is not understood");
}
