#include <gtest/gtest.h>

#include <algorithm>

#include "base/natural_order.h"
#include "base/paths.h"
#include "platform/errors.h"
#include "tests/fakes/memory_file_system.h"

TEST(Paths, JoinAndParentScan) {
  EXPECT_EQ(base::JoinPath("C:\\Games", "UT"), "C:\\Games\\UT");
  EXPECT_EQ(base::JoinPath("C:\\", "UT"), "C:\\UT");
  EXPECT_EQ(base::TextBeforeLastBackslash("C:\\Games\\UT"), "C:\\Games");
  EXPECT_EQ(base::TextBeforeLastBackslash("C:\\"), "C:");
  EXPECT_EQ(base::TextBeforeLastBackslash("D"), "");
  EXPECT_EQ(base::FolderPartWithBackslash("C:\\G\\system\\Unreal.exe"), "C:\\G\\system\\");
  EXPECT_EQ(base::DriveLetter("d:\\x"), 'D');
  EXPECT_EQ(base::DriveLetter("\\x"), 0);
}

TEST(Paths, SplitFolderGivesRootThenNames) {
  using V = std::vector<std::string>;
  EXPECT_EQ(base::SplitFolder("C:\\"), (V{"C:\\"}));
  EXPECT_EQ(base::SplitFolder("C:\\Games\\Unreal Tournament"),
            (V{"C:\\", "Games", "Unreal Tournament"}));
  EXPECT_EQ(base::SplitFolder("\\\\server\\share\\ut"), (V{"\\\\server\\share", "ut"}));
}

TEST(NaturalOrder, SortsAsExplorer) {
  std::vector<std::string> names{"map10", "Map2", "map1", "Zeta", "alpha", "map02b"};
  std::sort(names.begin(), names.end(), base::NaturalLess);
  EXPECT_EQ(names, (std::vector<std::string>{"alpha", "map1", "Map2", "map02b", "map10", "Zeta"}));
}

// One rule for plain and other names alike: a strict weak ordering (in fact
// total) over a mix of cases, digits, leading zeros and non-ASCII letters.
TEST(NaturalOrder, IsAStrictOrderingOverMixedNames) {
  const std::vector<std::string> names{"map1",
                                       "Map1",
                                       "map01",
                                       "map001",
                                       "map2",
                                       "map10",
                                       "a",
                                       "A",
                                       "",
                                       "1",
                                       "01",
                                       "10",
                                       "9a",
                                       "z",
                                       "Z",
                                       "\xC3\x84rger",
                                       "\xC3\xA4rger",
                                       "apfel",
                                       "\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0",
                                       "\xD0\xB8\xD0\xB3\xD1\x80\xD0\xB0",
                                       "\xE6\xB8\xB8",
                                       "\xFF\xFE"};
  using base::NaturalLess;
  for (const auto& a : names) {
    EXPECT_FALSE(NaturalLess(a, a)) << a;
    for (const auto& b : names) {
      if (a != b) {
        EXPECT_NE(NaturalLess(a, b), NaturalLess(b, a)) << a << " / " << b;
      }
      for (const auto& c : names) {
        if (NaturalLess(a, b) && NaturalLess(b, c)) {
          EXPECT_TRUE(NaturalLess(a, c)) << a << " / " << b << " / " << c;
        }
      }
    }
  }
  // Case and leading zeros only break ties: the letters and values decide.
  EXPECT_TRUE(NaturalLess("Map1", "map2"));
  EXPECT_TRUE(NaturalLess("map02", "map10"));
  EXPECT_TRUE(NaturalLess("\xC3\x84rger", "\xC3\xA4rgerlich"));  // \xC3\x84 folds to \xC3\xA4
  EXPECT_TRUE(NaturalLess("\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0", "\xD0\xB8\xD0\xB3\xD1\x80\xD1\x8B"));
}

// The fast sort puts names exactly where a sort by NaturalLess does: random
// names from pieces that meet at every rule (digits against letters, leading
// zeros, case, folded and unfolded letters, characters of one to four bytes,
// a broken byte).
TEST(NaturalOrder, TheFastSortAgreesWithTheRule) {
  const std::vector<std::string> pieces{
      "a", "A", "b", "0", "00", "1", "9", "10", "09", " ", "-", "_", "~",
      // two, three and four bytes, a full-width capital, a broken byte
      "\xC3\x84", "\xC3\xA4", "\xD0\x98", "\xE6\xB8\xB8", "\xF0\x9F\x98\x80", "\xEF\xBC\xA1",
      "\xFF"};
  std::uint32_t seed = 12345;
  auto next = [&seed](std::size_t below) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % below;
  };
  // Names of one folder often share a long start, digits among it; the sort
  // must order them by what follows.
  for (std::string lead : {"", "Quellfront maps ", "Quellfront 0"}) {
    std::vector<std::string> names;
    for (int n = 0; n < 3000; ++n) {
      std::string name = lead;
      for (std::size_t k = next(6); k > 0; --k) name += pieces[next(pieces.size())];
      names.push_back(name);
    }
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end(), base::NaturalLess);
    base::SortNatural(names);
    EXPECT_EQ(names, expected) << "names starting with \"" << lead << "\"";
  }
}

// A name with a digit of more than one byte (an overlong "1") has no key:
// the whole list is then ordered by the rule itself.
TEST(NaturalOrder, ANameWithoutAKeyIsSortedByTheRuleToo) {
  std::vector<std::string> names{"b10", "a\xC0\xB1x", "a2", "A10", "a02", "\xC0\xB0", "a1", "b9"};
  std::vector<std::string> expected = names;
  std::sort(expected.begin(), expected.end(), base::NaturalLess);
  base::SortNatural(names);
  EXPECT_EQ(names, expected);
}

TEST(MemoryFileSystem, ResolvesBareRootedAndDriveRelativeNames) {
  fakes::MemoryFileSystem fs;
  fs.AddFile("C:\\System\\Unreal.exe");
  fs.AddFolder("D:\\Data\\Sub");
  fs.SetWorkingFolder("D:\\Data");
  fs.SetWorkingFolder("C:\\System");
  EXPECT_TRUE(fs.FileExists("Unreal.exe"));
  EXPECT_TRUE(fs.FileExists("UNREAL.EXE"));
  EXPECT_FALSE(fs.FileExists("C:\\System"));
  EXPECT_TRUE(fs.FolderExists("\\system"));  // a folder without drive: the working drive's
  fs.SetWorkingFolder("D:");                 // no current folder kept per drive: its root
  EXPECT_EQ(fs.WorkingFolder(), "D:\\");
  fs.SetWorkingFolder("D:\\Data");
  fs.SetWorkingFolder("D:");  // the working folder's own drive stays where it is
  EXPECT_EQ(fs.WorkingFolder(), "D:\\Data");
  EXPECT_THROW(fs.SetWorkingFolder("D:\\Gone"), platform::IoError);
}

TEST(Paths, AbsolutePathReadsATypedPathAsWindowsDoes) {
  struct Case {
    const char* typed;
    const char* base;
    const char* full;  // "" when refused
  } cases[] = {
      {"UT", "C:\\Start", "C:\\Start\\UT"},
      {".", "C:\\Start", "C:\\Start"},
      {".\\UT\\", "C:\\Start", "C:\\Start\\UT"},
      {"..\\Games/UT", "C:\\Start\\Here", "C:\\Start\\Games\\UT"},
      {"..\\..\\..", "C:\\Start", "C:\\"},
      {"UT", "C:\\", "C:\\UT"},
      {"\\Games\\UT", "D:\\Start", "D:\\Games\\UT"},
      {"c:UT", "C:\\Start", "C:\\Start\\UT"},
      {"D:UT", "C:\\Start", ""},  // another drive's current folder is unknown
      {"D:\\Games\\.\\UT\\..\\UT2", "C:\\Start", "D:\\Games\\UT2"},
      {"D:\\", "C:\\Start", "D:\\"},
      {"\\\\server\\share\\UT\\..\\Mods", "C:\\Start", "\\\\server\\share\\Mods"},
      {"UT", "\\\\server\\share\\Games", "\\\\server\\share\\Games\\UT"},
      {"\\UT", "\\\\server\\share\\Games", "\\\\server\\share\\UT"},
      {"\\\\server", "C:\\Start", ""},
      {"\\\\server\\", "C:\\Start", ""},
      {"", "C:\\Start", ""},
      {"UT", "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(base::AbsolutePath(c.typed, c.base), c.full) << c.typed << " in " << c.base;
}
