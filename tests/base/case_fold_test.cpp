// Names equal but for case exactly where Windows finds them so: the letters
// it pairs with capitals, and the ones it keeps apart.
#include <gtest/gtest.h>

#include "base/case_fold.h"

namespace {

struct Pair {
  const char* a;
  const char* b;
  bool equal;
};

// UTF-8, as names are in the program.
const Pair kPairs[] = {
    {"Unreal.ini", "UNREAL.INI", true},
    {"[x]", "{x}", false},                           // ASCII's brackets are no letters
    {"\xC3\x80\xC3\x9E", "\xC3\xA0\xC3\xBE", true},  // À Þ / à þ
    {"\xC3\x97", "\xC3\xB7", false},                 // × / ÷
    {"\xC5\xB8.unr", "\xC3\xBF.unr", true},          // Ÿ / ÿ
    {"\xC5\xBD\xC5\x92", "\xC5\xBE\xC5\x93", true},  // Ž Œ / ž œ
    {"\xC6\x80", "\xC9\x83", true},                  // ƀ / Ƀ
    {"\xCE\x86\xCE\xA3\xCE\xA9", "\xCE\xAC\xCF\x83\xCF\x89", true},  // Ά Σ Ω / ά σ ω
    {"\xCE\x9C", "\xCE\xBC", true},                                  // Μ / μ
    {"\xCF\x82", "\xCE\xA3", false},                                 // final sigma ς / Σ
    {"\xCF\x82", "\xCF\x83", false},                                 // ς / σ
    {"\xD0\xAF\xD0\x81\xD2\x90", "\xD1\x8F\xD1\x91\xD2\x91", true},  // Я Ё Ґ / я ё ґ
    {"\xD1\xA0", "\xD1\xA1", true},                                  // Ѡ / ѡ
    {"\xD4\xB1", "\xD5\xA1", true},                                  // Armenian Ա / ա
    {"\xE1\xBA\xA0", "\xE1\xBA\xA1", true},                          // Ạ / ạ
    {"\xEF\xBC\xA1", "\xEF\xBD\x81", true},                          // fullwidth Ａ / ａ
    {"\xE2\x85\xA0", "\xE2\x85\xB0", true},                          // Roman numeral Ⅰ / ⅰ
    {"\xC4\xB1", "I", false},                                        // dotless ı / I
    {"\xC4\xB1", "i", false},                                        // ı / i
    {"i", "\xC4\xB0", false},                                        // i / dotted İ
    {"I", "\xC4\xB0", false},                                        // I / İ
    {"\xC3\x9F", "\xE1\xBA\x9E", false},                             // ß / ẞ
    {"\xC3\x9F", "ss", false},                                       // ß / ss
    {"\xC2\xB5", "\xCE\x9C", false},                                 // micro sign µ / Μ
    {"\xC2\xB5", "\xCE\xBC", false},                                 // µ / μ
    {"\xC5\xBF", "s", false},                                        // long ſ / s
    {"\xC7\x85", "\xC7\x84", false},                                 // title-case ǅ / Ǆ
    {"\xE2\x84\xAA", "k", false},                                    // Kelvin sign / k
    {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", false},  // Deseret 𐐀 / 𐐨, beyond U+FFFF
};

TEST(CaseFold, PairsAsWindowsDoes) {
  for (const Pair& p : kPairs) {
    SCOPED_TRACE(std::string(p.a) + " / " + p.b);
    EXPECT_EQ(base::EqualNoCase(p.a, p.b), p.equal);
    EXPECT_EQ(base::EqualNoCase(p.b, p.a), p.equal);
    EXPECT_EQ(base::FoldedName(p.a) == base::FoldedName(p.b), p.equal);
  }
}

// A byte that is no UTF-8 reads as its Latin-1 letter: a folded name still
// matches exactly the names EqualNoCase matches.
TEST(CaseFold, ABrokenByteFoldsAsTheLetterItIsReadAs) {
  EXPECT_TRUE(base::EqualNoCase("Caf\xC9", "caf\xC3\xA9"));
  EXPECT_EQ(base::FoldedName("Caf\xC9"), base::FoldedName("caf\xC3\xA9"));
  EXPECT_EQ(base::FoldedName("Caf\xE9"), base::FoldedName("CAF\xC3\x89"));
}

// A name folds to its small letters, as it always has: the keys made of
// folded names (the installed programs' entries) stay as they were.
TEST(CaseFold, ANameFoldsToItsSmallLetters) {
  EXPECT_EQ(
      base::FoldedName("C:\\Spiele\\\xC3\x80\xC3\x89 \xCE\xA3\xCE\xA9 \xD0\x96\xD0\x81 \xC5\xB8"),
      "c:\\spiele\\\xC3\xA0\xC3\xA9 \xCF\x83\xCF\x89 \xD0\xB6\xD1\x91 \xC3\xBF");  // ÀÉ ΣΩ ЖЁ Ÿ
}

// Every capital is its own capital, half a surrogate pair has none, and two
// units fold alike exactly when they have one capital.
TEST(CaseFold, EveryUnitsCapitalIsItsOwn) {
  for (unsigned u = 0; u < 0x10000; ++u) {
    char16_t capital = base::UpcaseUnit(static_cast<char16_t>(u));
    ASSERT_EQ(base::UpcaseUnit(capital), capital) << std::hex << u;
    ASSERT_EQ(base::FoldCase(u), base::FoldCase(capital)) << std::hex << u;
    ASSERT_EQ(base::UpcaseUnit(static_cast<char16_t>(base::FoldCase(u))), capital) << std::hex << u;
    if (u >= 0xD800 && u <= 0xDFFF) {
      ASSERT_EQ(capital, u) << std::hex << u;
    }
  }
}

}  // namespace
