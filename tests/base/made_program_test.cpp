// The block a made program carries after its image: read back as written,
// refused as damaged when one byte differs (never taken for no block), and
// the package inside read as a file of its own, no byte outside it.
#include "base/made_program.h"
#include "tests/fakes/bytes_file.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

void Put(std::string& b, std::size_t at, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// A PE32 image of one section, 512 bytes of it at 512.
std::string Image() {
  std::string b(1024, '\0');
  b[0] = 'M', b[1] = 'Z';
  Put(b, 0x3C, 64, 4);
  std::memcpy(&b[64], "PE\0\0", 4);
  Put(b, 64 + 4, 0x14C, 2);
  Put(b, 64 + 6, 1, 2);     // sections
  Put(b, 64 + 20, 224, 2);  // the optional header's size
  Put(b, 88, 0x10B, 2);
  Put(b, 88 + 92, 16, 4);  // directories
  std::size_t section = 88 + 224;
  Put(b, section + 16, 512, 4);
  Put(b, section + 20, 512, 4);
  for (std::size_t i = 512; i < 1024; ++i) b[i] = static_cast<char>(i);
  return b;
}

std::string Made(const std::string& package) {
  std::string description = "[Mod]\nName=Keldra\n";
  std::vector<std::uint8_t> artwork(100, 7), icon(30, 9);
  auto header = base::CarriedHeader(description, artwork, icon, package.size());
  return Image() + std::string(header.begin(), header.end()) + description +
         std::string(artwork.begin(), artwork.end()) + std::string(icon.begin(), icon.end()) +
         package;
}

TEST(MadeProgram, TheBlockIsReadBackAndOneByteOtherIsDamagedNotAbsent) {
  fakes::BytesFile plain(Image());
  bool damaged = true;
  EXPECT_FALSE(base::ReadCarriedMod(plain, &damaged));
  EXPECT_FALSE(damaged);

  fakes::BytesFile made(Made("PACKAGE"));
  auto carried = base::ReadCarriedMod(made, &damaged);
  ASSERT_TRUE(carried);
  EXPECT_FALSE(damaged);
  EXPECT_EQ(carried->description, "[Mod]\nName=Keldra\n");
  EXPECT_EQ(carried->artwork, std::vector<std::uint8_t>(100, 7));
  EXPECT_EQ(carried->icon, std::vector<std::uint8_t>(30, 9));
  EXPECT_EQ(carried->packageSize, 7u);
  EXPECT_EQ(made.bytes.substr(carried->packageOffset), "PACKAGE");

  // A byte of the description, of the artwork, of the header's sizes; the block cut short.
  for (std::size_t at : {1024u + 48 + 3, 1024u + 48 + 18 + 50, 1024u + 14}) {
    fakes::BytesFile other(Made("PACKAGE"));
    other.bytes[at] ^= 1;
    damaged = false;
    EXPECT_FALSE(base::ReadCarriedMod(other, &damaged)) << at;
    EXPECT_TRUE(damaged) << at;
  }
  fakes::BytesFile cut(Made("PACKAGE").substr(0, 1024 + 48 + 18 + 120));
  damaged = false;
  EXPECT_FALSE(base::ReadCarriedMod(cut, &damaged));
  EXPECT_TRUE(damaged);
}

TEST(MadeProgram, ThePackageInsideIsReadAsAFileOfItsOwn) {
  std::string made = Made("0123456789");
  fakes::BytesFile probe(made);
  auto carried = base::ReadCarriedMod(probe);
  ASSERT_TRUE(carried);
  base::InputWindow window(std::make_unique<fakes::BytesFile>(made), carried->packageOffset,
                           carried->packageSize);
  EXPECT_EQ(window.Size(), 10u);
  char got[4] = {};
  ASSERT_TRUE(window.ReadAt(6, got, 4));
  EXPECT_EQ(std::string(got, 4), "6789");
  EXPECT_FALSE(window.ReadAt(7, got, 4));
  EXPECT_FALSE(window.ReadAt(11, got, 0));
  EXPECT_FALSE(window.ReadAt(~std::uint64_t{0} - 1, got, 4));
}

TEST(MadeProgram, TheChecksumIsThePeHeadersWhateverThePartsOddOrEven) {
  // Known sums: 16-bit words with the carries folded, plus the length.
  const std::uint8_t bytes[] = {0xFF, 0xFF, 0x01, 0x00, 0x02};
  base::PeChecksum whole, parts;
  whole.Add(bytes, 5);
  parts.Add(bytes, 1);
  parts.Add(bytes + 1, 3);
  parts.Add(bytes + 4, 1);
  // 0xFFFF + 0x0001 = 0x10000 -> 0x0001; + 0x0002 = 0x0003; + 5 bytes.
  EXPECT_EQ(whole.Final(), 0x0003u + 5);
  EXPECT_EQ(parts.Final(), whole.Final());
}

}  // namespace
