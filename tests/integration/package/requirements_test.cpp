/*
 * Runs the package's version requirement against a game's parsed setup record. Two helpers build
 * the two inputs, a plan that needs UnrealTournament at some version and a record that states one.
 * Each check then returns whether the install is refused and writes its reason to a recording log.
 * The refusal text is built from that check result and the same plan, so the check has to come
 * first. The last test covers how product and version are read out of a record.
 */
#include "integration/package/requirements.h"

#include <gtest/gtest.h>

#include "tests/fakes/recording_log.h"

namespace {

integration::PackagePlan Requiring(const std::string& version) {
  integration::PackagePlan plan;
  plan.product = "OstvaneDemo";
  plan.caption = "Quellfront:Ostvane Demo";
  plan.requires = {"UnrealTournament"};
  plan.requirements = {{"UnrealTournament", version}};
  return plan;
}

// Setup names the product and a section of that name carries the version, the layout the lookup
// needs. The optional that Parse returns is passed on as it is, so a table row can hold
// std::nullopt beside it.
std::optional<base::IniDocument> Record(const std::string& version) {
  return base::IniDocument::Parse(
      "[Setup]\r\nProduct=UnrealTournament\r\nGroup=UnrealTournament\r\n"
      "[UnrealTournament]\r\nVersion=" +
      version + "\r\n");
}

TEST(Requirements, TheGameIsRefusedOnlyWhenItsRecordSaysItIsTooOld) {
  // Versions compare by number first and then by letter: 469d meets 436, 469b falls short of 469c,
  // and 99 falls short of 100 although it sorts after it as text. Whatever cannot be compared, on
  // either side, lets the install go on and leaves a note in the log.
  struct Case {
    const char* what;
    std::string required;
    std::optional<base::IniDocument> record;
    bool refused;
    const char* logged;
  } cases[] = {
      {"met", "436", Record("436"), false, "version 436, the package requires 436: met"},
      {"met by a later patch", "436", Record("469d"), false, "met"},
      {"not met", "436", Record("400"), true, "requires UnrealTournament version 436 or later"},
      {"not met by the letter", "469c", Record("469b"), true,
       "the game in \"C:\\UT\" is version 469b"},
      {"numbers, not text", "100", Record("99"), true, "is version 99"},
      {"no record", "436", std::nullopt, false, "could not be checked"},
      {"a record without the game's section", "436",
       base::IniDocument::Parse("[Setup]\r\nProduct=UnrealTournament\r\n"), false,
       "gives UnrealTournament no version: whether it is 436 or later could not be checked"},
      {"a recorded version that is none", "436", Record("four hundred"), false,
       "version \"four hundred\", no version"},
      {"a recorded version far too long", "436", Record(std::string(5000, '9')), false,
       "could not be checked"},
      {"a required version that is none", "4.36", Record("400"), false, "which is no version"},
      {"no required version", "", Record("400"), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::RecordingLog log;
    integration::RequirementCheck check =
        integration::CheckRequirements(Requiring(c.required), c.record, "C:\\UT", log);
    EXPECT_EQ(check.refused, c.refused);
    // An empty expectation skips the log check, so the row without a required version tests the
    // refused flag alone.
    if (*c.logged) {
      EXPECT_TRUE(log.Contains(c.logged));
    }
    // The record with 5000 nines is why this bound exists: a value taken from the record must not
    // be copied into a log line at full length.
    for (const std::string& line : log.lines) EXPECT_LT(line.size(), 400u) << line;
  }
}

TEST(Requirements, TheRefusalNamesTheModTheNeedAndTheGame) {
  fakes::RecordingLog log;
  auto plan = Requiring("436");
  auto check = integration::CheckRequirements(plan, Record("400"), "C:\\UT", log);
  ASSERT_TRUE(check.refused);
  EXPECT_EQ(integration::RequirementRefusal(check, plan, "C:\\UT", true),
            "Quellfront:Ostvane Demo needs UnrealTournament version 436 or later, and the game in "
            "C:\\UT is version 400. Update the game, or choose another copy of it.");
}

TEST(Requirements, TheGamesOwnVersionIsItsProductsSection) {
  auto record = base::IniDocument::Parse(
      "[Setup]\r\nProduct=UnrealTournament\r\nVersion=999\r\n[UnrealTournament]\r\nVersion=436\r\n"
      "[OstvaneDemo]\r\nVersion=100\r\n");
  // The 999 under Setup and the 100 under OstvaneDemo are decoys; only the section named by
  // Product may supply the version.
  EXPECT_EQ(integration::GameProduct(record), "UnrealTournament");
  EXPECT_EQ(integration::RecordedVersion(record, "UnrealTournament"), "436");
  EXPECT_EQ(integration::RecordedVersion(
                base::IniDocument::Parse("[UnrealTournament]\r\nVersion=x"), "UnrealTournament"),
            "");
  // A product name that could not be a section: the game's own is assumed.
  EXPECT_EQ(integration::GameProduct(base::IniDocument::Parse("[Setup]\r\nProduct=[x]\r\n")),
            "UnrealTournament");
}

}  // namespace
