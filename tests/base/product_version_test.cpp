/*
 * Checks through two tables of cases how a product version is read from text and how two versions
 * are ordered. The second test feeds what ParseProductVersion returns into CompareVersions, so a
 * fault in reading can show there too.
 */
#include "base/product_version.h"

#include <gtest/gtest.h>

namespace {

TEST(ProductVersion, ReadsNumbersWithAPatchLetterAndNothingElse) {
  struct Case {
    const char* text;
    bool valid;
    unsigned long number;
    char letter;
  } cases[] = {
      {"436", true, 436, 0},
      {" 469d ", true, 469, 'd'},
      {"469D", true, 469, 'd'},
      {"\"400\"", true, 400, 0},
      {"0", true, 0, 0},
      {"999999999", true, 999999999, 0},
      {"", false, 0, 0},
      {"  ", false, 0, 0},
      {"v436", false, 0, 0},
      {"436.1", false, 0, 0},
      {"469de", false, 0, 0},
      {"-436", false, 0, 0},
      {"4 36", false, 0, 0},
      {"1000000000", false, 0, 0},               // ten digits: past any version
      {"99999999999999999999999", false, 0, 0},  // would overflow
      {"\"436", false, 0, 0},
      {"436\xC3\xA9", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto version = base::ParseProductVersion(c.text);
    // A wrong verdict ends the whole test here. A text rightly refused leaves at the next line, so
    // its number and letter columns are not compared.
    ASSERT_EQ(version.has_value(), c.valid);
    if (!version) continue;
    EXPECT_EQ(version->number, c.number);
    EXPECT_EQ(version->letter, c.letter);
  }
}

TEST(ProductVersion, ComparesByNumberThenLetter) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"400", "436", -1},  {"436", "400", 1},   {"436", "436", 0}, {"469", "469a", -1},
      {"469b", "469a", 1}, {"469c", "470", -1}, {"99", "100", -1},  // numbers, not text
      {"0436", "436", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.b);
    auto a = base::ParseProductVersion(c.a), b = base::ParseProductVersion(c.b);
    ASSERT_TRUE(a && b);
    int order = base::CompareVersions(*a, *b);
    // Only the sign of the result is held to the table: if 400 against 436 gave -36, this would
    // make it 0 - 1 = -1.
    EXPECT_EQ((order > 0) - (order < 0), c.order);
  }
}

}  // namespace
