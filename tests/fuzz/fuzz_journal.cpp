// Putting right an interrupted run from a journal of any bytes: it must end,
// and change nothing outside the game's folder. The bytes read in chunks of
// any size say what they say read at once, and what is read is written
// back as a journal that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/umod_crc.h"
#include "integration/package/journal.h"
#include "integration/package/recovery.h"
#include "platform/log.h"
#include "testing/support/umod_writer.h"
#include "tests/fakes/memory_file_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1 << 16)) return 0;
  fakes::MemoryFileSystem fs;
  fs.AddFile("C:\\Games\\UT\\System\\UnrealTournament.exe", "the game");
  fs.AddFile("C:\\Games\\UT\\System\\Manifest.ini", "[Setup]\r\nProduct=UnrealTournament\r\n");
  fs.AddFile("C:\\Games\\UT\\System\\OstvaneDemo.u.ostvane-new", "new");
  fs.AddFile("C:\\Games\\UT\\Maps\\OST-Kallomere.unr.ostvane-old", "old");
  fs.AddFile("C:\\Games\\Other.u", "another game's");
  fs.AddFile("C:\\Setup\\OstvaneDemo.umod", testsupport::DemoPackage());
  // The first byte chooses which of the journal's files the rest is.
  const char* names[] = {integration::kJournalName, integration::kCommitName,
                         integration::kUndoName, integration::kDoneName};
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  // Sealed with its right sum, the lines themselves are read.
  if (data[0] & 8)
    bytes +=
        "end\t" +
        std::to_string(~integration::ContentCrc(base::kUmodCrcStart, bytes.data(), bytes.size())) +
        "\n";
  fs.AddFile(std::string("C:\\Games\\UT\\") + names[data[0] % 4], bytes);
  if (data[0] & 4) fs.AddFile(std::string("C:\\Games\\UT\\") + integration::kJournalName, bytes);
  std::string why, whyChunked;
  integration::Journal whole, chunked;
  auto file = fs.OpenForReading("C:\\Games\\UT\\" + std::string(names[data[0] % 4]), why);
  if (!file) std::abort();
  bool read = integration::ReadJournalText(bytes, whole, why);
  if (read != integration::ReadJournal(*file, chunked, whyChunked, 1 + data[0] / 16) ||
      (!read && why != whyChunked))
    std::abort();
  if (read) {
    std::string text = integration::JournalText(whole, whole.committed);
    integration::Journal again;
    if (text != integration::JournalText(chunked, chunked.committed) ||
        !integration::ReadJournalText(text, again, why) ||
        integration::JournalText(again, again.committed) != text)
      std::abort();
  }
  const auto outside = fs.FilesBelow("C:\\Setup");
  platform::NullLog log;
  integration::RecoverInterruptedWork(fs, "C:\\Games\\UT", log);
  if (fs.FilesBelow("C:\\Setup") != outside || fs.Content("C:\\Games\\Other.u") != "another game's")
    std::abort();  // changed outside the game's folder
  return 0;
}
