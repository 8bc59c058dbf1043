/*
 * Checks how platform errors turn into what the player reads. The error classes build a bare
 * message, DefaultErrorBoxText decides whether it gets a full stop, and the application's dispatch
 * calls catch the throw and show the result in a box. The tests take these stages separately and
 * joined, using a fake platform that records each box instead of showing it.
 */
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "tests/fakes/test_platform.h"

// The last character decides: '1' (0x31) and '/' (0x2F) come after '.' (0x2E) and get a stop, a
// comma (0x2C) and a blank (0x20) do not. The last byte of the non-ASCII row, 0xA9, must count as
// 169; as a negative char it would lose its stop.
TEST(DefaultErrorBox, AddsFullStopOnlyAfterCharactersSortingAfterIt) {
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {
      {"File not found", "File not found."},
      {"Invalid data type for 'Folder'", "Invalid data type for 'Folder'"},  // ' sorts before .,
      {"Failed to set data for ''", "Failed to set data for ''"},            // ' sorts before .
      {"Already ends.", "Already ends."},
      {"Ends in a blank ", "Ends in a blank "},
      {"I/O error 21", "I/O error 21."},
      {"Ends with a comma,", "Ends with a comma,"},
      {"Ends with a slash/", "Ends with a slash/."},
      {"", ""},
      {"\xC3\xA9", "\xC3\xA9."},  // a non-ASCII last character
  };
  for (const Case& c : cases) EXPECT_EQ(platform::DefaultErrorBoxText(c.text), c.shown) << c.text;
}

TEST(Application, ShowsPlatformErrorsInTheDefaultBoxAndCarriesOn) {
  fakes::TestPlatform sys;
  sys.application.Dispatch([] { throw platform::RegistryError::InvalidType("Folder"); });
  sys.application.Dispatch([] { throw platform::IoError(5); });
  // A query has to return something even when its handler throws, so the second argument, false,
  // becomes the answer.
  bool answer = sys.application.DispatchQuery([]() -> bool { throw platform::IoError(21); }, false);
  bool ran = false;
  sys.application.Dispatch([&] { ran = true; });

  EXPECT_FALSE(answer);
  EXPECT_TRUE(ran);
  // Asserted, because the lines below index into the list.
  ASSERT_EQ(sys.dialogs.shown.size(), 3u);
  EXPECT_EQ(sys.dialogs.shown[0].text, "Invalid data type for 'Folder'");
  EXPECT_EQ(sys.dialogs.shown[1].text, "File access denied.");
  EXPECT_EQ(sys.dialogs.shown[2].text, "I/O error 21.");
  for (const auto& box : sys.dialogs.shown) {
    EXPECT_EQ(box.caption, "Ostvane Configuration");
    EXPECT_EQ(box.kind, platform::BoxKind::Error);
    EXPECT_EQ(box.buttons, platform::BoxButtons::Ok);
  }
}

TEST(PlatformErrors, CarryTheSystemTexts) {
  EXPECT_STREQ(platform::IoError(2).what(), "File not found");
  EXPECT_STREQ(platform::IoError(5).what(), "File access denied");
  EXPECT_STREQ(platform::IoError(21).what(), "I/O error 21");
  EXPECT_STREQ(platform::RegistryError::WriteFailed("").what(), "Failed to set data for ''");
  EXPECT_STREQ(platform::OleError::InterfaceNotSupported().what(), "Interface not supported");
  // Without a text the code itself is printed in hex; a given text replaces it entirely.
  EXPECT_STREQ(platform::OleError::FromCode(0x80040154u, "").what(), "OLE error 80040154");
  EXPECT_STREQ(platform::OleError::FromCode(0x80040154u, "Class not registered").what(),
               "Class not registered");
}
