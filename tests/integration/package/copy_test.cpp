// The own install's copy of the package's files: whatever the package's
// shape (one file across many chunks, many tiny files in one, files at the
// chunk's bounds, empty ones, entries sharing bytes), every file comes out
// whole with its recorded size and CRC, and only a few are open at a time.
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/input_file.h"
#include "base/umod_crc.h"
#include "integration/package/install.h"
#include "integration/package/plan.h"
#include "testing/support/umod_writer.h"
#include "tests/fakes/memory_file_system.h"
#include "tests/fakes/recording_log.h"

namespace {

constexpr const char* kGame = "C:\\Games\\UT";
constexpr const char* kPackage = "C:\\Setup\\OstvaneDemo.umod";
constexpr std::size_t kChunk = 1u << 20;  // the copy's read
constexpr int kOpenBound = 16;

// Bytes that differ from one offset to the next, and from one file to another.
std::string Bytes(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
  return bytes;
}

std::string Manifest(const std::vector<std::string>& names) {
  std::string text = "[Setup]\r\nProduct=OstvaneCopy\r\nGroup=CopyGroup\r\n\r\n[CopyGroup]\r\n";
  for (const std::string& name : names) text += "File=(Src=" + name + ")\r\n";
  return text;
}

// The package's files as they lie in it, the manifest after them (not one of
// the copied files), so that the offsets are those chosen.
std::string PackageOf(const std::vector<testsupport::UmodFile>& files,
                      const std::vector<testsupport::UmodFile>& after = {}) {
  std::vector<std::string> names;
  for (const auto& file : files) names.push_back(file.name);
  for (const auto& file : after) names.push_back(file.name);
  std::vector<testsupport::UmodFile> all = files;
  all.push_back({"System\\Manifest.ini", Manifest(names), 3});
  all.insert(all.end(), after.begin(), after.end());
  return testsupport::WriteUmod(all);
}

fakes::MemoryFileSystem Game(const std::string& package) {
  fakes::MemoryFileSystem fs;
  fs.AddFile(std::string(kGame) + "\\System\\UnrealTournament.exe", "the game");
  fs.AddFile(std::string(kGame) + "\\System\\Manifest.ini",
             "[Setup]\r\nProduct=UnrealTournament\r\nGroup=UnrealTournament\r\n");
  fs.AddFile(kPackage, package);
  return fs;
}

integration::InstallResult Install(fakes::MemoryFileSystem& fs) {
  fakes::RecordingLog log;
  integration::OpenedPackage opened;
  // The CRC left to the copy, which sums it on the way.
  EXPECT_EQ(integration::OpenPackage(fs, kPackage, opened, log, false), "");
  return integration::InstallPackage(fs, opened, kGame, log);
}

std::uint32_t Crc(const std::string& bytes) {
  return ~base::UmodCrc(base::kUmodCrcStart, bytes.data(), bytes.size());
}

// Each file in the game with its bytes, and recorded with their size and CRC.
void ExpectInstalled(const fakes::MemoryFileSystem& fs, const integration::InstallResult& result,
                     const std::map<std::string, std::string>& expected) {
  ASSERT_TRUE(result.ok) << result.message;
  std::map<std::string, const integration::InstalledFile*> recorded;
  for (const auto& file : result.files) recorded[file.path] = &file;
  ASSERT_EQ(recorded.size(), expected.size());
  for (const auto& [name, bytes] : expected) {
    std::string path = std::string(kGame) + "\\" + name;
    ASSERT_TRUE(fs.FileExists(path)) << name;
    EXPECT_EQ(fs.Content(path), bytes) << name;
    auto found = recorded.find(name);
    ASSERT_NE(found, recorded.end()) << name;
    EXPECT_EQ(found->second->size, bytes.size()) << name;
    EXPECT_EQ(found->second->crc, Crc(bytes)) << name;
  }
}

TEST(PackageCopy, ThirtyThousandTinyFilesInstallWithFewFilesOpen) {
  std::vector<testsupport::UmodFile> files;
  std::map<std::string, std::string> expected;
  for (int i = 0; i < 30000; ++i) {
    char name[32], bytes[16];
    std::snprintf(name, sizeof name, "Tiny\\T%05d.txt", i);
    std::snprintf(bytes, sizeof bytes, "file %05d...", i);  // 13 bytes
    files.push_back({name, bytes});
    expected[name] = bytes;
  }
  auto fs = Game(PackageOf(files));
  fs.maxOpenFiles = kOpenBound;
  auto start = std::chrono::steady_clock::now();
  auto result = Install(fs);
  std::printf(
      "  30,000 files of 13 bytes installed in %.0f ms\n",
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  ExpectInstalled(fs, result, expected);
  EXPECT_EQ(fs.OpenOutputFiles(), 0);
}

struct Shape {
  const char* name;
  std::vector<testsupport::UmodFile> files;       // as they lie in the package
  std::vector<testsupport::UmodFile> after = {};  // after the manifest
};

std::vector<Shape> Shapes() {
  std::vector<testsupport::UmodFile> many;
  for (unsigned i = 0; i < 4000; ++i)
    many.push_back({"Many\\M" + std::to_string(i) + ".txt", Bytes(1 + i % 40, i)});
  many.push_back({"Many\\Across.bin", Bytes(kChunk, 9)});  // from this chunk into the next
  return {
      {"one huge file across chunks", {{"Music\\Huge.umx", Bytes(3 * kChunk + 17, 1)}}},
      {"files exactly at the chunks' bounds",
       {{"Maps\\A.unr", Bytes(kChunk, 1)},
        {"Maps\\B.unr", Bytes(kChunk, 2)},
        {"Maps\\C.unr", Bytes(5, 3)}}},
      {"empty files",
       {{"System\\First.int", ""},
        {"System\\A.u", Bytes(kChunk - 3, 1)},
        {"System\\Between.int", ""},
        {"System\\B.u", Bytes(3, 2)},
        {"System\\AtTheBound.int", ""},
        {"System\\AlsoAtTheBound.int", ""},
        {"System\\C.u", Bytes(10, 3)}},
       {{"System\\AfterTheContent.int", ""}}},
      {"many files in one chunk", many},
      {"a file ending exactly at a chunk's end",
       {{"Sounds\\A.uax", Bytes(100, 1)},
        {"Sounds\\B.uax", Bytes(kChunk - 100, 2)},
        {"Sounds\\C.uax", Bytes(kChunk + 1, 3)},
        {"Sounds\\D.uax", Bytes(kChunk - 1, 4)},
        {"Sounds\\E.uax", Bytes(7, 5)}}},
  };
}

TEST(PackageCopy, EveryShapeOfPackageComesOutWholeWithItsSizeAndCrc) {
  for (const Shape& shape : Shapes()) {
    SCOPED_TRACE(shape.name);
    std::map<std::string, std::string> expected;
    for (const auto& file : shape.files) expected[file.name] = file.content;
    for (const auto& file : shape.after) expected[file.name] = file.content;
    auto fs = Game(PackageOf(shape.files, shape.after));
    fs.maxOpenFiles = kOpenBound;
    ExpectInstalled(fs, Install(fs), expected);
  }
}

void Put32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Entries pointing at the same bytes, or at bytes inside another's, as a
// package may have them: more at once than files may be open. The package,
// and what each entry holds.
std::string SharedPackage(std::map<std::string, std::string>& expected) {
  const std::string content = Bytes(2 * kChunk + 50, 4);
  struct Entry {
    std::string name;
    std::uint32_t offset, size;
  };
  std::vector<Entry> entries;
  for (int i = 0; i < 40; ++i)  // the same bytes, across a chunk's bound
    entries.push_back({"Shared\\Same" + std::to_string(i) + ".bin", 10, kChunk + 5});
  for (std::uint32_t i = 0; i < 30; ++i)  // each inside the one before
    entries.push_back({"Shared\\Inner" + std::to_string(i) + ".bin", 20 + i,
                       static_cast<std::uint32_t>(2 * kChunk - 2 * i)});
  entries.push_back({"Shared\\Empty.bin", 100, 0});
  std::vector<std::string> names;
  for (const Entry& entry : entries) {
    names.push_back(entry.name);
    expected[entry.name] = content.substr(entry.offset, entry.size);
  }
  const std::string manifest = Manifest(names);
  entries.push_back({"System\\Manifest.ini", static_cast<std::uint32_t>(content.size()),
                     static_cast<std::uint32_t>(manifest.size())});
  std::string directory = testsupport::Compact(static_cast<std::int64_t>(entries.size()));
  for (const Entry& entry : entries) {
    directory += testsupport::Compact(static_cast<std::int64_t>(entry.name.size() + 1));
    directory += entry.name + '\0';
    Put32(directory, entry.offset);
    Put32(directory, entry.size);
    Put32(directory, entry.name == "System\\Manifest.ini" ? 3 : 0);
  }
  return testsupport::WriteRawUmod(content + manifest, directory);
}

TEST(PackageCopy, EntriesSharingBytesComeOutWholeWithFewFilesOpen) {
  std::map<std::string, std::string> expected;
  auto fs = Game(SharedPackage(expected));
  fs.maxOpenFiles = kOpenBound;
  ExpectInstalled(fs, Install(fs), expected);
}

// The package as another program rewrites it: once the read has reached the
// end, every byte read again differs.
class ChangedAfterTheRead : public base::InputFile {
 public:
  ChangedAfterTheRead(std::unique_ptr<base::InputFile> file, std::uint64_t body)
      : file_(std::move(file)), body_(body) {}
  std::uint64_t Size() const override { return file_->Size(); }
  bool ReadAt(std::uint64_t offset, void* data, std::size_t size) override {
    if (!file_->ReadAt(offset, data, size)) return false;
    if (read_)
      for (std::size_t i = 0; i < size; ++i) static_cast<char*>(data)[i] ^= 0x20;
    if (offset + size == body_) read_ = true;
    return true;
  }

 private:
  std::unique_ptr<base::InputFile> file_;
  std::uint64_t body_;
  bool read_ = false;
};

TEST(PackageCopy, EntriesReadAgainThatFindOtherBytesPutNothingInPlace) {
  std::map<std::string, std::string> expected;
  auto fs = Game(SharedPackage(expected));
  fs.maxOpenFiles = kOpenBound;
  const auto before = fs.FilesBelow(kGame);
  fakes::RecordingLog log;
  integration::OpenedPackage opened;
  ASSERT_EQ(integration::OpenPackage(fs, kPackage, opened, log, false), "");
  opened.file =
      std::make_unique<ChangedAfterTheRead>(std::move(opened.file), opened.package.bodySize);
  auto result = integration::InstallPackage(fs, opened, kGame, log);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.message.find("Nothing was changed"), std::string::npos) << result.message;
  EXPECT_EQ(fs.FilesBelow(kGame), before);
  EXPECT_EQ(fs.OpenOutputFiles(), 0);
}

}  // namespace
