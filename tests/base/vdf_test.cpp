/*
 * Checks base::ParseVdf from text to tree, and from bad text to a reason. Accepted text is
 * flattened by Flat into one line and compared whole, so a missing, extra or misplaced key shows
 * up. Refused text must give no tree and leave its reason in the string passed along. The last
 * test looks keys up through Child, which ignores letter case and gives nullptr for a key that is
 * absent.
 */
#include <gtest/gtest.h>

#include "base/vdf.h"

namespace {

// The tree as one line: key=value, key{...}, for comparing whole.
std::string Flat(const base::VdfNode& node) {
  std::string out;
  for (const base::VdfNode& child : node.children) {
    // The space goes between siblings and not before the first, so two children read as a=1 b{}.
    if (!out.empty()) out += ' ';
    // An empty block prints as b{} and an empty value as b=, so the two stay apart in the
    // comparison.
    out += child.key + (child.isBlock ? "{" + Flat(child) + "}" : "=" + child.value);
  }
  return out;
}

}  // namespace

TEST(Vdf, ReadsWhatSteamWrites) {
  struct Case {
    const char* name;
    std::string text;
    const char* tree;
  } cases[] = {
      {"libraryfolders.vdf as Steam writes it",
       "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"C:\\\\Program Files "
       "(x86)\\\\Steam\"\n"
       "\t\t\"apps\"\n\t\t{\n\t\t\t\"13240\"\t\t\"547254913\"\n\t\t}\n\t}\n}\n",
       "libraryfolders{0{path=C:\\Program Files (x86)\\Steam apps{13240=547254913}}}"},
      {"the older form", "\"LibraryFolders\" { \"1\" \"D:\\\\Games\" }",
       "LibraryFolders{1=D:\\Games}"},
      {"escapes", R"("k" "a\"b\\c\nd\te")", "k=a\"b\\c\nd\te"},
      {"comments and CRLF", "// made by hand\r\n\"a\" \"1\" // trailing\r\n\"b\" {}\r\n",
       "a=1 b{}"},
      {"a UTF-8 mark", "\xEF\xBB\xBF\"a\" \"\xC3\xA9\"", "a=\xC3\xA9"},
      {"empty text", "", ""},
      {"empty strings", "\"\" \"\"", "="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    auto root = base::ParseVdf(c.text, why);
    // Stops this test on a refusal, since the next line dereferences the tree.
    ASSERT_TRUE(root) << why;
    EXPECT_EQ(Flat(*root), c.tree);
  }
}

TEST(Vdf, RefusesWhatItCannotRead) {
  std::string deep;
  // Exactly kVdfMaxDepth blocks, all of them closed again, are already refused, and for their
  // depth rather than for a missing brace.
  for (std::size_t i = 0; i < base::kVdfMaxDepth; ++i) deep += "\"k\" {";
  for (std::size_t i = 0; i < base::kVdfMaxDepth; ++i) deep += "}";
  std::string many;
  // The <= writes kVdfMaxNodes + 1 pairs, one more than the limit's value.
  for (std::size_t i = 0; i <= base::kVdfMaxNodes; ++i) many += "\"k\"\"v\"";
  struct Case {
    const char* name;
    std::string text;
    const char* why;
  } cases[] = {
      {"a key without its value", "\"a\"", "a key without its value"},
      {"an unquoted key", "a \"b\"", "not a quoted string"},
      {"an unquoted value", "\"a\" b", "not a quoted string"},
      {"an open string", "\"a\" \"b", "a string without its closing quote"},
      {"an escape at the end", "\"a\" \"b\\", "a string without its closing quote"},
      {"an unknown escape", "\"a\" \"C:\\Games\"", "an unknown escape"},
      {"a raw line break in a string", "\"a\" \"b\nc\"", "a control character in a string"},
      {"an open block", "\"a\" { \"b\" \"c\"", "a block without its closing brace"},
      {"a stray closing brace", "\"a\" \"b\" }", "a closing brace with no block open"},
      {"a brace for a key", "{ \"a\" \"b\" }", "not a quoted string"},
      {"too deep", deep, "blocks nested deeper than"},
      {"a string too long", "\"a\" \"" + std::string(base::kVdfMaxString + 1, 'x') + "\"",
       "a string longer than"},
      {"too many keys", many, "more than"},
      {"too large", std::string(base::kVdfMaxText + 1, ' '), "larger than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_FALSE(base::ParseVdf(c.text, why));
    // A part of the reason is enough, so the limit cases need not spell out the whole message.
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

TEST(Vdf, FindsKeysInAnyCase) {
  std::string why;
  auto root =
      base::ParseVdf("\"AppState\" { \"InstallDir\" \"UT\" \"installdir\" \"later\" }", why);
  ASSERT_TRUE(root) << why;
  const base::VdfNode* state = root->Child("appstate");
  ASSERT_TRUE(state);
  ASSERT_TRUE(state->Child("installdir"));
  EXPECT_EQ(state->Child("installdir")->value, "UT");  // the first
  EXPECT_EQ(state->Child("appid"), nullptr);
}
