#include "base/ini_document.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// SetAll changes the first line of each key (in any case), keeps the others
// and the lines around them, and adds each new key once, as last given.
TEST(IniDocument, SetAllChangesTheFirstLineOfEachKeyAndAddsTheNewOnesOnce) {
  struct Case {
    const char* before;
    std::vector<std::pair<std::string, std::string>> values;
    const char* after;
  };
  const Case cases[] = {
      {"[A]\r\nx=1\r\nX=2\r\n", {{"x", "9"}}, "[A]\r\nx=9\r\nX=2\r\n"},
      {"[A]\r\nb=1\r\na=1\r\n", {{"A", "7"}, {"B", "8"}}, "[A]\r\nb=8\r\na=7\r\n"},
      {"[A]\r\nk=1\r\n[B]\r\nn=1\r\n",
       {{"new", "1"}, {"k", "2"}, {"NEW", "3"}},
       "[A]\r\nk=2\r\nNEW=3\r\n[B]\r\nn=1\r\n"},
      {"[B]\r\nn=1\r\n", {{"m", "1"}}, "[B]\r\nn=1\r\n\r\n[A]\r\nm=1\r\n"},
  };
  for (const Case& c : cases) {
    auto doc = base::IniDocument::Parse(c.before);
    doc.SetAll("A", c.values);
    EXPECT_EQ(doc.Text(), c.after) << c.before;
  }
}

}  // namespace
