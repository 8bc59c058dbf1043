// The wizard in the user's interface language, which Wine takes from
// LC_ALL: all four pages walked in it, without /lang.
#include <cstdlib>

#include "base/language.h"
#include "base/texts.h"
#include "platform/errors.h"
#include "platform/win32/unicode.h"
#include "tests/windows/journey_fixture.h"

namespace {

using base::Language;
using base::TextId;

// The language the wizard must speak: the one this process, started in the
// same Wine environment, is given; the test command runs these tests under
// LC_ALL=de_DE.UTF-8 and ru_RU.UTF-8 too, and names it in
// OSTVANE_USER_LANGUAGE, so that a Wine that ignored LC_ALL fails.
class InTheUsersLanguage : public Journey {
 protected:
  void SetUp() override {
    Journey::SetUp();
    language = base::LanguageForLangId(GetUserDefaultUILanguage());
    if (const char* named = std::getenv("OSTVANE_USER_LANGUAGE")) {
      ASSERT_EQ(base::LanguageFromCode(named), language)
          << "LC_ALL did not set the user interface language to " << named;
    }
  }
  Language language = Language::English;
};

TEST_F(InTheUsersLanguage, EveryPageSpeaksIt) {
  const std::string code(base::Info(language).code);
  auto text = [&](TextId id) { return std::string(base::Text(id, language)); };
  PrepareEverything();
  auto& w = Start();
  EXPECT_EQ(driver::WindowText(w.Owner()), text(TextId::AppTitle));
  EXPECT_EQ(driver::WindowText(w.Form()), text(TextId::FormCaption));
  EXPECT_EQ(w.Text("bnNext"), text(TextId::NextButton)) << "page 1";
  EXPECT_EQ(w.Text("Button1"), text(TextId::QuitButton)) << "page 1";
  std::string intro = text(TextId::Intro);
  EXPECT_NE(w.Text("Memo1").find(intro.substr(0, intro.find('\n'))), std::string::npos)
      << "page 1: " << w.Text("Memo1");
  driver::SaveScreenshot(w.Form(), "user-language-" + code + "-page1");
  NextTo("DirectoryListBox1");
  EXPECT_EQ(w.Text("Label1"), text(TextId::LocateLabel)) << "page 2";
  driver::SaveScreenshot(w.Form(), "user-language-" + code + "-page2");
  NextTo("CheckBox1");
  EXPECT_TRUE(w.WaitVisible("CheckBox3"));
  EXPECT_EQ(w.Text("CheckBox1"), text(TextId::DesktopBox)) << "page 3";
  EXPECT_EQ(w.Text("CheckBox2"), text(TextId::StartMenuBox)) << "page 3";
  EXPECT_EQ(w.Text("CheckBox3"), text(TextId::SaveGamesBox)) << "page 3";
  driver::SaveScreenshot(w.Form(), "user-language-" + code + "-page3");
  NextTo("Memo1");
  // Each of its lines: the memo ends them as Windows does.
  std::string closing = text(TextId::Closing) + "\n";
  for (std::size_t start = 0, end; (end = closing.find('\n', start)) != std::string::npos;
       start = end + 1)
    EXPECT_NE(w.Text("Memo1").find(closing.substr(start, end - start)), std::string::npos)
        << "page 4: " << w.Text("Memo1");
  driver::SaveScreenshot(w.Form(), "user-language-" + code + "-page4");
}

// The quit question in the user's language, its buttons too.
TEST_F(InTheUsersLanguage, TheQuitQuestionSpeaksIt) {
  auto& w = Start();
  w.Click("Button1");
  auto box = w.WaitForBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->caption, base::Text(TextId::ConfirmCaption, language));
  EXPECT_EQ(box->text, base::Text(TextId::QuitQuestion, language));
  std::vector<std::string> buttons{std::string(base::Text(TextId::YesButton, language)),
                                   std::string(base::Text(TextId::NoButton, language))};
  EXPECT_EQ(box->buttons, buttons);
  driver::SaveScreenshot(box->hwnd,
                         "user-language-" + std::string(base::Info(language).code) + "-quit");
  w.PressBoxButton(*box, IDNO);
  EXPECT_TRUE(w.WaitVisible("Memo1"));
}

// A refusal of the system's, given in English to the log, in the user's
// language in the box.
TEST_F(InTheUsersLanguage, AnErrorSaysItsReasonInIt) {
  auto& w = ToTheAssociationRefusedOnPageThree();
  auto box = w.WaitForBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->caption, base::Text(TextId::AppTitle, language));
  EXPECT_EQ(box->text, platform::DefaultErrorBoxText(
                           base::Format(base::Text(TextId::FailedToSetData, language), {""})));
  driver::SaveScreenshot(box->hwnd,
                         "user-language-" + std::string(base::Info(language).code) + "-error");
  w.PressBoxButton(*box, IDOK);
  EXPECT_TRUE(w.WaitVisible("CheckBox1"));
}

}  // namespace
