#include "base/pe_manifest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace {

class BytesFile : public base::InputFile {
 public:
  explicit BytesFile(std::string bytes) : bytes_(std::move(bytes)) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  bool ReadAt(std::uint64_t offset, void* data, std::size_t size) override {
    if (offset > bytes_.size() || size > bytes_.size() - offset) return false;
    bytes_.copy(static_cast<char*>(data), size, static_cast<std::size_t>(offset));
    return true;
  }

 private:
  std::string bytes_;
};

void Put16(std::string& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<char>(v & 0xff);
  b[at + 1] = static_cast<char>(v >> 8 & 0xff);
}
void Put32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i) & 0xff);
}

constexpr std::size_t kPe = 0x40, kCoff = kPe + 4, kOptional = kCoff + 20;
constexpr std::size_t kRaw = 0x200;     // the resource section's bytes in the file
constexpr std::uint32_t kRva = 0x1000;  // and in the image

std::size_t OptionalSize(bool is64) { return is64 ? 240 : 224; }
std::size_t SectionTable(bool is64) { return kOptional + OptionalSize(is64); }
std::size_t ResourceDirectory(bool is64) { return kOptional + (is64 ? 112 : 96) + 16; }

// A program as a linker writes one: headers, one section of resources
// holding a tree type -> id -> language -> data; `manifestType` 0 for none.
std::string MakePe(bool is64, const std::string& manifest, std::uint32_t manifestId = 1,
                   std::uint32_t manifestType = 24) {
  std::string rsrc(88, '\0');
  auto dir = [&](std::size_t at, std::uint32_t id, std::uint32_t target) {
    Put16(rsrc, at + 14, 1);
    Put32(rsrc, at + 16, id);
    Put32(rsrc, at + 20, target);
  };
  dir(0, manifestType, 0x80000000u | 24);
  dir(24, manifestId, 0x80000000u | 48);
  dir(48, 1033, 72);
  Put32(rsrc, 72, kRva + 88);
  Put32(rsrc, 76, static_cast<std::uint32_t>(manifest.size()));
  rsrc += manifest;
  std::string b(kRaw, '\0');
  b[0] = 'M';
  b[1] = 'Z';
  Put32(b, 0x3C, kPe);
  b.replace(kPe, 4, std::string("PE\0\0", 4));
  Put16(b, kCoff, is64 ? 0x8664 : 0x14C);
  Put16(b, kCoff + 2, 1);
  Put16(b, kCoff + 16, static_cast<std::uint32_t>(OptionalSize(is64)));
  Put16(b, kOptional, is64 ? 0x20B : 0x10B);
  Put32(b, kOptional + (is64 ? 108 : 92), 16);
  if (manifestType) {
    Put32(b, ResourceDirectory(is64), kRva);
    Put32(b, ResourceDirectory(is64) + 4, static_cast<std::uint32_t>(rsrc.size()));
  }
  const std::size_t s = SectionTable(is64);
  b.replace(s, 6, ".rsrc\0", 6);
  Put32(b, s + 8, static_cast<std::uint32_t>(rsrc.size()));
  Put32(b, s + 12, kRva);
  Put32(b, s + 16, static_cast<std::uint32_t>(rsrc.size()));
  Put32(b, s + 20, kRaw);
  return b + rsrc;
}

const std::string kAsInvoker =
    "<?xml version=\"1.0\"?><assembly><trustInfo><security><requestedPrivileges>"
    "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"
    "</requestedPrivileges></security></trustInfo></assembly>";
const std::string kThemesOnly =
    "<?xml version=\"1.0\"?><assembly><!-- no requestedExecutionLevel here --><dependency/>"
    "</assembly>";

TEST(PeManifest, FindsTheProgramsManifestInBothKinds) {
  for (bool is64 : {false, true}) {
    SCOPED_TRACE(is64);
    BytesFile file(MakePe(is64, kAsInvoker));
    base::ProgramManifest read = base::ReadProgramManifest(file);
    EXPECT_TRUE(read.readable) << read.fault;
    EXPECT_EQ(read.is64, is64);
    EXPECT_TRUE(read.hasManifest);
    EXPECT_EQ(read.manifest, kAsInvoker);
  }
}

TEST(PeManifest, AProgramWithoutOneHasNone) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"no resources", MakePe(false, "", 1, 0)},
      {"resources, no manifest", MakePe(false, kAsInvoker, 1, 16 /* RT_VERSION */)},
      // Windows takes a program's manifest from id 1 only.
      {"a manifest of another id", MakePe(false, kAsInvoker, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BytesFile file(c.bytes);
    base::ProgramManifest read = base::ReadProgramManifest(file);
    EXPECT_TRUE(read.readable) << read.fault;
    EXPECT_FALSE(read.hasManifest);
  }
}

TEST(PeManifest, DamagedFilesAreRefusedAndNothingIsReadPastThem) {
  const bool kIs64 = false;
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"empty", [](std::string& b) { b.clear(); }},
      {"not MZ", [](std::string& b) { b[0] = 'X'; }},
      {"cut inside the DOS header", [](std::string& b) { b.resize(40); }},
      {"PE header past the end", [](std::string& b) { Put32(b, 0x3C, 0x7FFFFFF0u); }},
      {"PE header far away", [](std::string& b) { Put32(b, 0x3C, 0x00F00000u); }},
      {"no PE signature", [](std::string& b) { b[kPe + 1] = 'X'; }},
      {"cut inside the headers", [](std::string& b) { b.resize(kOptional + 50); }},
      {"unknown optional header", [](std::string& b) { Put16(b, kOptional, 0x107); }},
      {"optional header too short for its directories",
       [](std::string& b) { Put16(b, kCoff + 16, 60); }},
      {"too many sections", [](std::string& b) { Put16(b, kCoff + 2, 0xFFFF); }},
      {"resources in no section",
       [](std::string& b) { Put32(b, ResourceDirectory(kIs64), 0x90000000u); }},
      {"resources larger than their section",
       [](std::string& b) { Put32(b, ResourceDirectory(kIs64) + 4, 0x7FFFFFFFu); }},
      {"cut inside the resources", [](std::string& b) { b.resize(kRaw + 30); }},
      {"a directory with endless entries", [](std::string& b) { Put16(b, kRaw + 14, 0xFFFF); }},
      {"a loop back to the root",
       [](std::string& b) { Put32(b, kRaw + 24 + 20, 0x80000000u | 0); }},
      {"a data entry where a directory belongs", [](std::string& b) { Put32(b, kRaw + 20, 72); }},
      {"a directory where the data entry belongs",
       [](std::string& b) { Put32(b, kRaw + 48 + 20, 0x80000000u | 72); }},
      {"manifest larger than any", [](std::string& b) { Put32(b, kRaw + 76, 0x10000000u); }},
      {"manifest past the section", [](std::string& b) { Put32(b, kRaw + 72, kRva + 0x5000); }},
      {"manifest's address wrapping round",
       [](std::string& b) { Put32(b, kRaw + 72, 0xFFFFFFF0u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = MakePe(kIs64, kAsInvoker);
    c.damage(bytes);
    BytesFile file(bytes);
    base::ProgramManifest read = base::ReadProgramManifest(file);
    EXPECT_FALSE(read.readable);
    EXPECT_FALSE(read.hasManifest);
    EXPECT_TRUE(read.manifest.empty());
    EXPECT_FALSE(read.fault.empty());
  }
}

TEST(PeManifest, AnExecutionLevelIsTheElementItself) {
  std::string utf16 = "\xFF\xFE";
  for (char c : kAsInvoker) (utf16 += c) += '\0';
  struct Case {
    const char* what;
    std::string manifest;
    bool requests;
  } cases[] = {
      {"asInvoker", kAsInvoker, true},
      {"with a namespace prefix",
       "<asmv3:trustInfo><asmv3:requestedExecutionLevel level=\"requireAdministrator\"/>", true},
      {"UTF-16", utf16, true},
      {"named in a comment only", kThemesOnly, false},
      {"none", "<assembly/>", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(base::RequestsExecutionLevel(c.manifest), c.requests);
  }
}

}  // namespace
