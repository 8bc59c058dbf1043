// The package reader: a sound package read whole, and every kind of damage
// refused with its fault.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "base/umod_package.h"
#include "testing/support/umod_writer.h"
#include "tests/fakes/memory_file_system.h"

namespace {

using base::UmodFault;
using testsupport::Compact;

// The bytes as a file of the in-memory file system.
std::unique_ptr<base::InputFile> FileOf(const std::string& bytes) {
  // Static, so the file system outlives the file handed out. It also keeps what the last call
  // added, which is why the path is removed before it is added again.
  static fakes::MemoryFileSystem fs;
  fs.RemoveFile("C:\\p.umod");
  fs.AddFile("C:\\p.umod", bytes);
  std::string why;
  return fs.OpenForReading("C:\\p.umod", why);
}

UmodFault FaultOf(const std::string& bytes) {
  // The package is thrown away, as only the verdict matters here. The file is a temporary that
  // lives until the end of the return statement, long enough for the whole read.
  base::UmodPackage package;
  return base::ReadUmod(*FileOf(bytes), package).fault;
}

// One entry named `name` (raw bytes), with the manifest beside it.
std::string Directory(const std::string& name, std::uint32_t offset, std::uint32_t size) {
  // An entry is the name's length with its closing zero counted, the name, that zero, and then
  // offset, size and flags, each four bytes with the lowest first. The length is written in the
  // package's compact form, not as four bytes.
  auto entry = [](const std::string& n, std::uint32_t o, std::uint32_t s, std::uint32_t f) {
    std::string e = Compact(static_cast<std::int64_t>(n.size() + 1)) + n + '\0';
    for (std::uint32_t v : {o, s, f})
      for (int i = 0; i < 4; ++i) e += static_cast<char>(v >> (8 * i) & 0xff);
    return e;
  };
  // The count of 2 must agree with the entries that follow. The manifest is there and lies within
  // the content, so a refusal can only be due to the entry the caller describes.
  return Compact(2) + entry("System\\Manifest.ini", 0, 10, 3) + entry(name, offset, size, 0);
}

// 27 bytes long: the manifest's 10 fit, while an entry at 20 with a size of 10 would end at 30,
// three bytes too far.
const std::string kContent = "[Setup]\r\n\r\n0123456789abcdef";

}  // namespace

TEST(UmodPackage, ReadsASoundPackageWhole) {
  auto file = FileOf(testsupport::DemoPackage());
  base::UmodPackage package;
  ASSERT_TRUE(base::ReadUmod(*file, package).ok());
  ASSERT_EQ(package.entries.size(), testsupport::DemoPackageFiles().size());
  for (const auto& written : testsupport::DemoPackageFiles()) {
    const base::UmodEntry* entry = package.Find(written.name);
    ASSERT_NE(entry, nullptr) << written.name;
    std::string content(entry->size, '\0');
    // The package holds only where each entry lies, so the content is read from the file itself,
    // which therefore has to stay open after ReadUmod.
    ASSERT_TRUE(file->ReadAt(entry->offset, content.data(), content.size()));
    EXPECT_EQ(content, written.content);
    EXPECT_EQ(entry->flags, written.flags);
  }
  EXPECT_NE(package.Find("system\\MANIFEST.INI"), nullptr);  // any case

  // Windows-1252 names come out as UTF-8; forward slashes as backslashes.
  std::string named = testsupport::WriteUmod(
      {{"System\\Manifest.ini", "[Setup]", 3}, {"Maps/Caf\xe9\x80.unr", "map"}});
  // The same package object is filled a second time, and entries[1] below is the map only if the
  // first read's entries are gone.
  ASSERT_TRUE(base::ReadUmod(*FileOf(named), package).ok());
  // The byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so it shows
  // which of the two the names are read as.
  EXPECT_EQ(package.entries[1].name, "Maps\\Caf\xc3\xa9\xe2\x82\xac.unr");
}

// The CRC functions return the running value, without the final inversion, so that a later call
// can carry on from it. That is why each result is inverted here before it is compared with a
// finished sum.
TEST(UmodPackage, TheCrcIsTheOneTheGamesInstallerChecks) {
  // The "BZIP2" CRC-32 of "123456789" is 0xFC891918.
  EXPECT_EQ(~base::UmodCrc(base::kUmodCrcStart, "123456789", 9), 0xFC891918u);
  // Against the definition, bit by bit, at every length around the eight-byte
  // steps and split anywhere.
  auto bitwise = [](const std::string& data) {
    // The highest bit goes first: a byte enters at the top, and the bit pushed out there decides
    // whether the polynomial is applied. The more common CRC-32 of zip files takes the lowest bit
    // first and gives other sums for the same bytes.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) {
      crc ^= static_cast<std::uint32_t>(byte) << 24;
      for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
    }
    return ~crc;
  };
  std::string data;
  // i * 131 alone repeats every 256 bytes; i / 251 shifts each round, so that blocks taken in the
  // wrong order or twice change the sum. 1100 bytes are enough for the longest piece, 1023 from
  // position 1.
  for (int i = 0; i < 1100; ++i) data += static_cast<char>(i * 131 + 7 + i / 251);
  using Road = std::uint32_t (*)(std::uint32_t, const void*, std::size_t);
  std::vector<std::pair<const char*, Road>> roads = {{"tables", base::UmodCrcByTables},
                                                     {"chosen", base::UmodCrc}};
  // platform limit: a processor without carry-less multiplication has only the tables.
  if (base::CrcCanFold()) roads.push_back({"folding", base::UmodCrcByFolding});
#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__))
  // Whether folding is chosen agrees with what the system says of the processor.
  std::ifstream cpu("/proc/cpuinfo");
  std::string line;
  // Reads on until a line that begins with "flags"; rfind from position 0 can match only at the
  // start. The first such line speaks for all processors.
  while (std::getline(cpu, line) && line.rfind("flags", 0) != 0) {
  }
  std::istringstream flags(line);
  // The line is split at its blanks, so its own label "flags" lands in the set as a word and tells
  // below whether such a line was found.
  std::set<std::string> has{std::istream_iterator<std::string>(flags), {}};
  // platform limit: a kernel that does not list the processor's flags leaves only the rest.
  if (has.count("flags")) {
    // Checked both ways: folding must not be chosen without both instruction sets, nor left unused
    // where both are there.
    EXPECT_EQ(base::CrcCanFold(), has.count("pclmulqdq") && has.count("ssse3")) << line;
  }
#endif
  // Every length around the eight-byte steps, the 16-byte blocks and the
  // 64-byte folds, from an odd address too, and split anywhere.
  for (auto [road, crcOf] : roads) {
    for (std::size_t length : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 63u, 64u, 65u, 79u, 80u, 127u,
                               128u, 129u, 191u, 300u, 1023u}) {
      for (std::size_t start : {0u, 1u}) {
        std::string part = data.substr(start, length);
        EXPECT_EQ(~crcOf(base::kUmodCrcStart, part.data(), part.size()), bitwise(part))
            << road << " " << length << "+" << start;
        // A third of the length puts the break off the block borders: 64 splits into 21 and 43.
        // Lengths 0 and 1 give an empty first piece, for which the function must return the
        // starting value unchanged.
        std::size_t split = length / 3;
        std::uint32_t crc = crcOf(base::kUmodCrcStart, part.data(), split);
        EXPECT_EQ(~crcOf(crc, part.data() + split, length - split), bitwise(part))
            << road << " " << length << " split";
      }
    }
  }
}

TEST(UmodPackage, RefusesEveryKindOfDamage) {
  const std::string sound = testsupport::DemoPackage();
  // The last 20 bytes are the trailer, five fields of four bytes: the magic at body, then the
  // directory's offset, the size, the version and the CRC at body + 16.
  const std::size_t size = sound.size(), body = size - 20;
  const std::uint32_t directory = testsupport::DirectoryOffset(sound);
  // Changes one field in a copy of the sound package. The directory cases seal it again, so that a
  // CRC that no longer fits is not what gets reported; the magic, size and version cases do not,
  // and must still be refused for their own fault.
  auto with = [&](std::size_t offset, std::uint32_t value, bool reseal) {
    std::string bytes = sound;
    testsupport::Poke32(bytes, offset, value);
    if (reseal) testsupport::Reseal(bytes);
    return bytes;
  };
  std::string flipped = sound;
  // One bit of the content changes while the length and the trailer stay as they were, so nothing
  // but the CRC can notice.
  flipped[100] ^= 0x20;
  // The trailer is looked for at the very end, so a cut or an added byte puts other bytes where
  // the magic should be, hence NotAPackage and not a wrong size. The limits come before the bytes
  // are counted: a name said to be 100000 long is TooMany although only 64 bytes follow.
  struct Case {
    const char* name;
    std::string bytes;
    UmodFault fault;
  } cases[] = {
      {"empty", "", UmodFault::TooSmall},
      {"shorter than a trailer", sound.substr(size - 19), UmodFault::TooSmall},
      {"cut in the content", sound.substr(0, 100), UmodFault::NotAPackage},
      {"cut at the directory", sound.substr(0, directory), UmodFault::NotAPackage},
      {"cut in the directory", sound.substr(0, directory + 7), UmodFault::NotAPackage},
      {"cut in the trailer", sound.substr(0, size - 5), UmodFault::NotAPackage},
      {"grown by a byte", sound + "x", UmodFault::NotAPackage},
      {"another magic", with(body, 0x12345678, false), UmodFault::NotAPackage},
      {"size field one short", with(body + 8, static_cast<std::uint32_t>(size - 1), false),
       UmodFault::WrongSize},
      {"version 2", with(body + 12, 2, false), UmodFault::WrongVersion},
      {"CRC field wrong", with(body + 16, 0xDEADBEEF, false), UmodFault::WrongCrc},
      {"a content byte changed", flipped, UmodFault::WrongCrc},
      {"directory past the trailer", with(body + 4, static_cast<std::uint32_t>(body + 1), true),
       UmodFault::BadDirectory},
      {"directory offset two bytes short of the trailer",
       with(body + 4, static_cast<std::uint32_t>(body - 2), true), UmodFault::BadDirectory},
      {"entry past the directory",
       testsupport::WriteRawUmod(kContent, Directory("Maps\\A.unr", 20, 10)),
       UmodFault::EntryOutside},
      {"entry over the trailer",
       testsupport::WriteRawUmod(kContent, Directory("Maps\\A.unr", 0, 0xFFFFFFF0u)),
       UmodFault::EntryOutside},
      {"a count past any package", testsupport::WriteRawUmod(kContent, Compact(5000000)),
       UmodFault::TooMany},
      {"a negative count", testsupport::WriteRawUmod(kContent, Compact(-1)),
       UmodFault::BadDirectory},
      {"a name past any path",
       testsupport::WriteRawUmod(kContent, Compact(1) + Compact(100000) + std::string(64, 'a')),
       UmodFault::TooMany},
      {"bytes after the last entry",
       testsupport::WriteRawUmod(kContent, Directory("Maps\\A.unr", 0, 4) + "x"),
       UmodFault::BadDirectory},
      {"no manifest", testsupport::WriteUmod({{"Maps\\A.unr", "map"}}), UmodFault::NoManifest},
      {"a name twice",
       testsupport::WriteUmod(
           {{"System\\Manifest.ini", "[Setup]", 3}, {"Maps\\A.unr", "1"}, {"MAPS\\a.unr", "2"}}),
       UmodFault::DuplicateName},
  };
  for (const Case& c : cases) EXPECT_EQ(FaultOf(c.bytes), c.fault) << c.name;
}

TEST(UmodPackage, RefusesNamesThatLeaveTheGamesFolder) {
  const char* bad[] = {"C:\\Windows\\evil.dll",
                       "c:evil.dll",
                       "\\System\\evil.u",
                       "/System/evil.u",
                       "..\\evil.u",
                       "System\\..\\..\\evil.u",
                       "System/../../evil.u",
                       "\\\\server\\share\\x",
                       "System\\a:stream",
                       "System\\\\double.u",
                       "System\\.\\x.u",
                       "CON",
                       "System\\nul.txt",
                       "System\\com1",
                       "System\\COM\xb9",  // superscript digits name devices too
                       "System\\lpt\xb3.txt",
                       "SYSTEM~1\\x.u",  // a short name: maybe another folder's
                       "System\\OSTVAN~1.U",
                       "System\\name.",
                       "System\\name ",
                       "System\\a?b.u",
                       "System\\a|b",
                       "System\\tab\there",
                       ""};
  // Each name is tried twice, inside a package that is otherwise sound and directly, so the reader
  // and SafeRelativeName have to agree.
  for (const char* name : bad) {
    EXPECT_EQ(
        FaultOf(testsupport::WriteUmod({{"System\\Manifest.ini", "[Setup]", 3}, {name, "x"}})),
        UmodFault::BadName)
        << name;
    std::string path;
    EXPECT_FALSE(base::SafeRelativeName(name, path)) << name;
  }
  // Names Windows takes for one file, whatever case their letters are in
  // (Windows-1252, as in a package), and names it keeps apart.
  struct Names {
    const char* first;
    const char* second;
    UmodFault fault;
  };
  // No fixed distance joins the two cases: 0xC9 and 0xE9 are 0x20 apart, 0x9F and 0xFF are 0x60,
  // 0x8A and 0x9A are 0x10. Adding 0x20 throughout would even join 0xDF with 0xFF, two different
  // letters.
  const Names pairs[] = {
      {"Maps\\Caf\xc9.unr", "MAPS\\caf\xe9.unr", UmodFault::DuplicateName},
      {"Maps\\\x9f.unr", "Maps\\\xff.unr", UmodFault::DuplicateName},          // Ÿ / ÿ
      {"Maps\\\x8a\x8c.unr", "Maps\\\x9a\x9c.unr", UmodFault::DuplicateName},  // ŠŒ / šœ
      {"Maps\\\xdf.unr", "Maps\\ss.unr", UmodFault::None},                     // ß / ss
  };
  for (const Names& n : pairs)
    EXPECT_EQ(FaultOf(testsupport::WriteUmod(
                  {{"System\\Manifest.ini", "[Setup]", 3}, {n.first, "a"}, {n.second, "b"}})),
              n.fault)
        << n.first << " / " << n.second;
  std::string path;
  // A name that mixes both slashes is accepted and comes out with backslashes alone.
  EXPECT_TRUE(base::SafeRelativeName("Maps/Sub\\OST-Kallomere.unr", path));
  EXPECT_EQ(path, "Maps\\Sub\\OST-Kallomere.unr");
}

TEST(UmodPackage, SumsOfPiecesJoinIntoTheSumOfTheWhole) {
  std::string bytes(70000, '\0');
  // The shift by 7 keeps the bytes from repeating every 256, so a tail joined at the wrong
  // distance does not pass by chance.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + (i >> 7));
  const base::UmodCrcCombiner combiner;
  const std::uint32_t whole = base::UmodCrc(base::kUmodCrcStart, bytes.data(), bytes.size());
  // The ends matter as well: at 0 the head is just the starting value, and at 70000 the tail is
  // empty, so Combine gets a length of 0 and has to return the head as it is.
  for (std::size_t split : {0u, 1u, 7u, 8u, 64u, 4095u, 65536u, 69999u, 70000u}) {
    SCOPED_TRACE(split);
    std::uint32_t head = base::UmodCrc(base::kUmodCrcStart, bytes.data(), split);
    // The tail starts from 0, not from kUmodCrcStart: the starting value is already in the head,
    // and Combine carries it over the tail's length. Starting the tail with it too would count it
    // twice.
    std::uint32_t tail = base::UmodCrc(0, bytes.data() + split, bytes.size() - split);
    EXPECT_EQ(combiner.Combine(head, tail, bytes.size() - split), whole);
  }
}
