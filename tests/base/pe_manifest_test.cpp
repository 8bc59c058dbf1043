/*
 * Builds small PE programs in memory, reads their manifest back through a file held in memory, and
 * checks what is found. Programs with a manifest, without one and with damage must give three
 * different answers: readable with the text, readable without it, or unreadable with a fault
 * named. The damage is done by overwriting single header or resource fields of a sound program, so
 * the offsets used here depend on the layout the PE writer produces. The last test leaves the
 * files aside and asks of manifest text alone whether it requests an execution level.
 */
#include "base/pe_manifest.h"
#include "testing/support/pe_writer.h"
#include "tests/fakes/bytes_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace {

using testsupport::Put16;
using testsupport::Put32;
using testsupport::WritePe;
// These are positions in the file's bytes, whereas kRva below is the address the resources have
// once loaded. A resource data entry holds such an address, so a test that changes one must write
// kRva plus an offset, not kRaw.
constexpr std::size_t kPe = testsupport::kPeHeader, kCoff = testsupport::kPeCoff,
                      kOptional = testsupport::kPeOptional, kRaw = testsupport::kPeResourcesAt;
constexpr std::uint32_t kRva = testsupport::kPeResourcesRva;
// Type 24 is RT_MANIFEST and id 1 is the one for a program, so the defaults make a manifest that
// counts. Tests change one of them to make a resource that must be passed over.
std::string MakePe(bool is64, const std::string& manifest, std::uint32_t manifestId = 1,
                   std::uint32_t manifestType = 24) {
  return WritePe(is64, manifest, manifestId, manifestType);
}
// Position of the resource entry among the data directories, the address first and the size 4
// bytes on. It depends on `is64`, because the optional header of a 64-bit program is longer before
// its directories.
std::size_t ResourceDirectory(bool is64) { return testsupport::PeResourceDirectory(is64); }
const std::string& kAsInvoker = testsupport::kAsInvokerManifest;
// The element's name stands only inside a comment, so a plain search for the word would wrongly
// find a request.
const std::string kThemesOnly =
    "<?xml version=\"1.0\"?><assembly><!-- no requestedExecutionLevel here --><dependency/>"
    "</assembly>";

TEST(PeManifest, FindsTheProgramsManifestInBothKinds) {
  for (bool is64 : {false, true}) {
    SCOPED_TRACE(is64);
    fakes::BytesFile file(MakePe(is64, kAsInvoker));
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
    fakes::BytesFile file(c.bytes);
    base::ProgramManifest read = base::ReadProgramManifest(file);
    // Having no manifest is an ordinary answer and not a fault, so the file must still count as
    // readable.
    EXPECT_TRUE(read.readable) << read.fault;
    EXPECT_FALSE(read.hasManifest);
  }
}

TEST(PeManifest, DamagedFilesAreRefusedAndNothingIsReadPastThem) {
  // The damage functions can use this without capturing it because it is a constant. The program
  // built in the loop must be of the same kind, or ResourceDirectory would point at the wrong
  // field.
  const bool kIs64 = false;
  struct Case {
    const char* what;
    // The resource offsets follow three directories of one entry each, 16 + 8 = 24 bytes, at 0, 24
    // and 48, then the data entry at 72 with its address and, at 76, its size. An entry's target
    // is 4 bytes into it, so kRaw + 24 + 20 is the second directory's, and its top bit marks a
    // directory: 0x80000000 | 0 leads back to the root.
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
    // Each case starts from a fresh sound program, so one damage cannot hide behind another.
    std::string bytes = MakePe(kIs64, kAsInvoker);
    c.damage(bytes);
    fakes::BytesFile file(bytes);
    base::ProgramManifest read = base::ReadProgramManifest(file);
    EXPECT_FALSE(read.readable);
    EXPECT_FALSE(read.hasManifest);
    EXPECT_TRUE(read.manifest.empty());
    EXPECT_FALSE(read.fault.empty());
  }
}

TEST(PeManifest, AnExecutionLevelIsTheElementItself) {
  std::string utf16 = "\xFF\xFE";
  // Adds a zero byte after each character, which gives little-endian UTF-16 as long as the text is
  // ASCII: '<' becomes 3C 00. The zero is appended as a character, since as a string literal it
  // would add nothing.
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
