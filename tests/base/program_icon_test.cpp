// A made program's icon resources: the author's images in place of the
// released icon group's, the other resources untouched, the same bytes for
// the same inputs, the released image back when made again without an icon,
// and a damaged image or icon refused with the image left as it was.
#include "base/program_icon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "base/mod_description.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put(Bytes& b, std::size_t at, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t Get(const Bytes& b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
  return v;
}

constexpr std::size_t kOptional = 64 + 24, kTable = kOptional + 240;
// The 32-bit release is PE32: its optional header is 16 bytes shorter.
std::size_t TableAt(bool pe32) { return pe32 ? kTable - 16 : kTable; }
std::size_t ResourcesAt(bool pe32) { return kOptional + (pe32 ? 96 : 112) + 16; }
constexpr std::size_t kTree = 0x400;       // the .rsrc section's bytes in the file
constexpr std::uint32_t kTreeAt = 0x1000;  // and its address
const Bytes kManifest = {'<', 'a', 's', 's', 'e', 'm', 'b', 'l', 'y', '/', '>'};

// The released image in small: PE32+ (or PE32), .rsrc then .reloc, a tree of an icon
// (RT_ICON 1), its group (RT_GROUP_ICON 1) and a manifest (RT_MANIFEST 1),
// all in language 0x409, laid as the linker lays it.
Bytes Image(bool pe32 = false) {
  Bytes b(0x800, 0);
  b[0] = 'M', b[1] = 'Z';
  Put(b, 0x3C, 64, 4);
  std::memcpy(&b[64], "PE\0\0", 4);
  Put(b, 64 + 4, pe32 ? 0x14C : 0x8664, 2);
  Put(b, 64 + 6, 2, 2);
  Put(b, 64 + 20, pe32 ? 224 : 240, 2);
  Put(b, kOptional, pe32 ? 0x10B : 0x20B, 2);
  Put(b, kOptional + 8, 0x400, 4);               // initialized data
  Put(b, kOptional + 32, 0x1000, 4);             // section alignment
  Put(b, kOptional + 36, 0x200, 4);              // file alignment
  Put(b, kOptional + 56, 0x3000, 4);             // image size
  Put(b, kOptional + 60, 0x400, 4);              // headers
  Put(b, kOptional + (pe32 ? 92 : 108), 16, 4);  // directories
  const char* names[2] = {".rsrc", ".reloc"};
  for (int i = 0; i < 2; ++i) {
    std::size_t at = TableAt(pe32) + i * 40;
    std::memcpy(&b[at], names[i], std::strlen(names[i]));
    Put(b, at + 8, 0x200, 4);
    Put(b, at + 12, kTreeAt + i * 0x1000, 4);
    Put(b, at + 16, 0x200, 4);
    Put(b, at + 20, kTree + i * 0x200, 4);
    Put(b, at + 36, 0x40000040, 4);
  }
  for (std::size_t i = 0; i < 0x200; ++i) b[0x600 + i] = static_cast<std::uint8_t>(i * 7);
  // The tree: the root, three type tables, three name tables, three data
  // entries, then the data.
  std::size_t root = 0, types = 16 + 3 * 8, nameTables = types + 3 * 24,
              leaves = nameTables + 3 * 24, data = leaves + 3 * 16;
  auto table = [&](std::size_t at, std::uint32_t count) { Put(b, kTree + at + 14, count, 2); };
  table(root, 3);
  const std::uint32_t typeIds[3] = {3, 14, 24};
  Bytes contents[3];
  contents[0] = Bytes(48, 0x55);
  Put(contents[0], 0, 40, 4);
  contents[1] = Bytes(6 + 14, 0);
  Put(contents[1], 2, 1, 2);
  Put(contents[1], 4, 1, 2);
  contents[1][6] = contents[1][7] = 16;
  Put(contents[1], 6 + 8, 48, 4);
  Put(contents[1], 6 + 12, 1, 2);
  contents[2] = kManifest;
  for (std::size_t t = 0; t < 3; ++t) {
    std::size_t type = types + t * 24, name = nameTables + t * 24, leaf = leaves + t * 16;
    Put(b, kTree + root + 16 + t * 8, typeIds[t], 4);
    Put(b, kTree + root + 20 + t * 8, 0x80000000u | static_cast<std::uint32_t>(type), 4);
    table(type, 1);
    Put(b, kTree + type + 16, 1, 4);
    Put(b, kTree + type + 20, 0x80000000u | static_cast<std::uint32_t>(name), 4);
    table(name, 1);
    Put(b, kTree + name + 16, 0x409, 4);
    Put(b, kTree + name + 20, static_cast<std::uint32_t>(leaf), 4);
    Put(b, kTree + leaf, kTreeAt + static_cast<std::uint32_t>(data), 4);
    Put(b, kTree + leaf + 4, static_cast<std::uint32_t>(contents[t].size()), 4);
    std::memcpy(&b[kTree + data], contents[t].data(), contents[t].size());
    data += (contents[t].size() + 7) / 8 * 8;
  }
  Put(b, ResourcesAt(pe32), kTreeAt, 4);
  Put(b, ResourcesAt(pe32) + 4, static_cast<std::uint32_t>(data), 4);
  return b;
}

// An .ico of a 16 by 16 bitmap and a 32 by 32 PNG image, `fill` in both.
Bytes Ico(std::uint8_t fill = 0xA0) {
  Bytes bitmap(40 + 16 * 16 * 4 + 64, fill), png(80, fill);
  Put(bitmap, 0, 40, 4);
  const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::memcpy(png.data(), signature, 8);
  Bytes ico(6 + 2 * 16, 0);
  Put(ico, 2, 1, 2);
  Put(ico, 4, 2, 2);
  const Bytes* images[2] = {&bitmap, &png};
  for (int i = 0; i < 2; ++i) {
    std::size_t entry = 6 + i * 16;
    ico[entry] = ico[entry + 1] = static_cast<std::uint8_t>(i ? 32 : 16);
    Put(ico, entry + 4, 1, 2);
    Put(ico, entry + 6, 32, 2);
    Put(ico, entry + 8, static_cast<std::uint32_t>(images[i]->size()), 4);
    Put(ico, entry + 12, static_cast<std::uint32_t>(ico.size()), 4);
    ico.insert(ico.end(), images[i]->begin(), images[i]->end());
  }
  return ico;
}

TEST(ProgramIcon, TheGroupNamesTheAuthorsImagesAndTheOtherResourcesStay) {
  for (bool pe32 : {false, true}) {
    SCOPED_TRACE(pe32 ? "PE32" : "PE32+");
    Bytes image = Image(pe32), ico = Ico();
    ASSERT_EQ(base::SetProgramIcon(image, ico), "");
    auto group = base::FindProgramResource(image, 14, 1);
    ASSERT_TRUE(group);
    ASSERT_EQ(group->size(), 6u + 2 * 14);
    EXPECT_EQ(Get(*group, 4, 2), 2u);
    for (int i = 0; i < 2; ++i) {
      std::size_t entry = 6 + i * 14, from = 6 + i * 16;
      // Width, height, colours, planes, bits and size as the .ico gives them.
      EXPECT_TRUE(
          std::equal(group->begin() + entry, group->begin() + entry + 12, ico.begin() + from));
      auto bytes = base::FindProgramResource(
          image, 3, static_cast<std::uint16_t>(Get(*group, entry + 12, 2)));
      ASSERT_TRUE(bytes);
      std::uint32_t at = Get(ico, from + 12, 4), size = Get(ico, from + 8, 4);
      EXPECT_EQ(*bytes, Bytes(ico.begin() + at, ico.begin() + at + size)) << "image " << i;
    }
    EXPECT_EQ(base::FindProgramResource(image, 24, 1), kManifest);
    // A new last section the resources point at; what was there stays.
    EXPECT_EQ(Get(image, 64 + 6, 2), 3u);
    EXPECT_EQ(0, std::memcmp(&image[TableAt(pe32) + 80], base::kMadeResourcesSection, 8));
    EXPECT_EQ(Get(image, TableAt(pe32) + 80 + 12, 4), 0x3000u);
    EXPECT_EQ(Get(image, ResourcesAt(pe32), 4) & ~0xFFFu, 0x3000u);
    EXPECT_EQ(Get(image, kOptional + 56, 4), 0x4000u);
    EXPECT_EQ(image.size() % 0x200, 0u);
    Bytes released = Image(pe32);
    EXPECT_TRUE(std::equal(released.begin() + 0x400, released.end(), image.begin() + 0x400));
    ASSERT_EQ(base::SetProgramIcon(image, {}), "");
    EXPECT_EQ(image, released);
  }
}

TEST(ProgramIcon, TheSameInputsGiveTheSameBytesAndNoIconGivesTheReleasedImage) {
  Bytes released = Image(), once = released, twice;
  ASSERT_EQ(base::SetProgramIcon(once, Ico()), "");
  twice = once;
  // Made from a made program: as if made from the released one.
  ASSERT_EQ(base::SetProgramIcon(twice, Ico()), "");
  EXPECT_EQ(twice, once);
  Bytes other = once;
  ASSERT_EQ(base::SetProgramIcon(other, Ico(0x33)), "");
  Bytes direct = released;
  ASSERT_EQ(base::SetProgramIcon(direct, Ico(0x33)), "");
  EXPECT_EQ(other, direct);
  ASSERT_EQ(base::SetProgramIcon(once, {}), "");
  EXPECT_EQ(once, released);
  Bytes untouched = released;
  ASSERT_EQ(base::SetProgramIcon(untouched, {}), "");
  EXPECT_EQ(untouched, released);
}

TEST(ProgramIcon, ADamagedImageIsRefusedAndLeftAsItWas) {
  const std::size_t root = kTree;
  const std::size_t groupNames = kTree + 16 + 3 * 8 + 3 * 24 + 24;
  const std::size_t groupLeaf = kTree + 16 + 3 * 8 + 6 * 24 + 16;
  const std::uint32_t groupData = Get(Image(), groupLeaf, 4) - kTreeAt + kTree;
  const std::pair<const char*, std::function<void(Bytes&)>> damages[] = {
      {"a resource directory of 8 bytes", [](Bytes& b) { Put(b, kOptional + 132, 8, 4); }},
      {"a resource directory outside the sections",
       [](Bytes& b) { Put(b, kOptional + 128, 0x9000, 4); }},
      {"a table said to have 65535 entries", [&](Bytes& b) { Put(b, root + 12, 0xFFFF, 2); }},
      {"a type's table far outside",
       [&](Bytes& b) { Put(b, root + 20, 0x80000000u | 0x7FFFFF00u, 4); }},
      {"a language table pointing back to the root",
       [&](Bytes& b) { Put(b, groupNames + 20, 0x80000000u, 4); }},
      {"a name offset past the tree",
       [&](Bytes& b) {
         Put(b, root + 12, 1, 2);
         Put(b, root + 14, 2, 2);
         Put(b, root + 16, 0x80000000u | 0x7000u, 4);
       }},
      {"data outside the sections", [&](Bytes& b) { Put(b, groupLeaf, 0x8000, 4); }},
      {"an icon group of 300 images", [&](Bytes& b) { Put(b, groupData + 4, 300, 2); }},
      {"an icon group that is no group", [&](Bytes& b) { Put(b, groupData + 2, 2, 2); }},
      {"no room for another section header", [](Bytes& b) { b[kTable + 80 + 3] = 1; }},
      {"no PE header", [](Bytes& b) { b[64] = 'X'; }},
      {"a file alignment of 3", [](Bytes& b) { Put(b, kOptional + 36, 3, 4); }},
  };
  for (const auto& [what, damage] : damages) {
    Bytes image = Image();
    damage(image);
    const Bytes before = image;
    EXPECT_NE(base::SetProgramIcon(image, Ico()), "") << what;
    EXPECT_EQ(image, before) << what;
  }
  // A made section whose record of the image before it is damaged.
  Bytes made = Image();
  ASSERT_EQ(base::SetProgramIcon(made, Ico()), "");
  made[0x800] ^= 1;
  const Bytes before = made;
  EXPECT_NE(base::SetProgramIcon(made, {}), "");
  EXPECT_EQ(made, before);
}

TEST(ProgramIcon, AnIconOfTooManyOrOtherImagesIsRefused) {
  Bytes many(6 + 17 * 16, 0);
  Put(many, 2, 1, 2);
  Put(many, 4, 17, 2);
  Bytes image(48, 0);
  Put(image, 0, 40, 4);
  for (int i = 0; i < 17; ++i) {
    Put(many, 6 + i * 16 + 8, 48, 4);
    Put(many, 6 + i * 16 + 12, static_cast<std::uint32_t>(6 + 17 * 16), 4);
  }
  many.insert(many.end(), image.begin(), image.end());
  EXPECT_NE(base::CheckIcon(many).find("more than 16"), std::string::npos);
  Bytes other = Ico();
  other[Get(other, 6 + 16 + 12, 4)] = 'G';  // the PNG's signature broken
  EXPECT_NE(base::CheckIcon(other).find("image 2 is neither"), std::string::npos);
  EXPECT_EQ(base::CheckIcon(Ico()), "");
  Bytes released = Image(), kept = released;
  EXPECT_NE(base::SetProgramIcon(kept, other), "");
  EXPECT_EQ(kept, released);
}

}  // namespace
