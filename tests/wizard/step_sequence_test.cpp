/*
 * Walks the wizard's form through its pages and checks what each press of Next leaves behind: the
 * Step number, the visible controls, the message boxes and the paths found. A test first puts
 * files and registry values into the fixture's sys, then presses Next through the dispatcher, so
 * that an error raised in a step ends as a message box the test can read. The form is made at the
 * first call of Form() or Next(), so whatever its start depends on has to be in sys before that.
 * Both sys and form live for one test.
 */
#include <algorithm>
#include <map>

#include "tests/wizard/wizard_test_fixture.h"
#include "wizard/layout.h"

namespace {

// Which of the page controls are visible, by name.
std::map<std::string, bool> Visibility(wizard::TForm1& f) {
  // The names here and in Page() have to be the same eleven, since the two maps are compared
  // whole: a control added to one alone fails every page comparison.
  return {{"Memo1", f.Memo1.Visible()},
          {"Label1", f.Label1.Visible()},
          {"Label2", f.Label2.Visible()},
          {"DriveComboBox1", f.DriveComboBox1.Visible()},
          {"DirectoryListBox1", f.DirectoryListBox1.Visible()},
          {"CheckBox1", f.CheckBox1.Visible()},
          {"CheckBox2", f.CheckBox2.Visible()},
          {"CheckBox3", f.CheckBox3.Visible()},
          {"Button1", f.Button1.Visible()},
          {"bnNext", f.bnNext.Visible()},
          {"Image1", f.Image1.Visible()}};
}

// Builds the expected map from the controls that differ between pages, all hidden at first;
// Button1, bnNext and Image1 start as visible. Page({"Memo1"}) therefore has four true entries out
// of eleven.
std::map<std::string, bool> Page(std::initializer_list<const char*> shown) {
  std::map<std::string, bool> page{{"Memo1", false},
                                   {"Label1", false},
                                   {"Label2", false},
                                   {"DriveComboBox1", false},
                                   {"DirectoryListBox1", false},
                                   {"CheckBox1", false},
                                   {"CheckBox2", false},
                                   {"CheckBox3", false},
                                   {"Button1", true},
                                   {"bnNext", true},
                                   {"Image1", true}};
  // A misspelt name is inserted as a twelfth entry, so the comparison fails instead of passing
  // over it.
  for (const char* name : shown) page[name] = true;
  return page;
}

}  // namespace

TEST_F(WizardTest, InitDialogSetsTheStartingState) {
  auto& f = Form();
  EXPECT_EQ(f.Step, 1);
  EXPECT_EQ(f.ShortcutArgs, "INI=Kallomere.ini");
  EXPECT_FALSE(f.Finished);
  EXPECT_FALSE(f.HasTournamentExe);
  EXPECT_FALSE(f.HasUnrealExe);
  EXPECT_EQ(f.SystemDir, "");
  EXPECT_EQ(f.GameDir, "");
  EXPECT_TRUE(f.CheckBox1.Checked() && f.CheckBox2.Checked() && f.CheckBox3.Checked());
  EXPECT_EQ(f.Label2.Caption(), "");
  // Every line to the byte, trailing blanks included; line 11 is our credit.
  std::vector<std::string> intro = f.Memo1.Lines();
  // Has to stop the test on failure, because the next line writes to index 10.
  ASSERT_EQ(intro.size(), 12u);
  // Changes only the copy, so the whole text can be compared without fixing the wording of the
  // credit.
  intro[10] = "<credit>";
  EXPECT_EQ(intro, (std::vector<std::string>{
                       "Quellfront:Ostvane configuration program",
                       "",
                       "This program will add a shortcut to your ",
                       "desktop so that you can run the game.  ",
                       "It will also enable you to use save ",
                       "games since they don't work in Unreal ",
                       "Tournament.",
                       "  ",
                       "For details see Ostvanereadme.htm",
                       "",
                       "<credit>",
                       "May 7th, 2000",
                   }));
  // Reads the form again, since the copy's entry was overwritten above.
  EXPECT_FALSE(f.Memo1.Lines()[10].empty());
  EXPECT_EQ(f.bnNext.Caption(), "Next  >>");
  EXPECT_EQ(f.Label1.Caption(), "Please locate your Unreal Tournament directory");
}

// The window makes a view for each control by its row of the layout table:
// every row must name exactly one control, and each control its own row (its
// caption comes from the row).
TEST_F(WizardTest, EveryLayoutRowIsOneControlOfTheForm) {
  // One counter for each row. At the end 0 means a row without a control and 2 means a row claimed
  // by two.
  std::vector<int> visits(wizard::kControlLayout.size());
  std::vector<const ui::Control*> seen;
  Form().ForEachControl([&](const ui::Control& control, std::string_view name) {
    std::size_t row = wizard::LayoutRow(name);
    // Guards the indexing below. Inside the lambda a failed ASSERT returns from the lambda alone,
    // not from the test.
    ASSERT_LT(row, wizard::kControlLayout.size()) << name;
    ++visits[row];
    EXPECT_EQ(control.Caption(), base::Text(wizard::kControlLayout[row].caption)) << name;
    // Catches one control reported under two names, which the counters would miss because the rows
    // differ.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), &control), 0) << name;
    seen.push_back(&control);
  });
  EXPECT_EQ(visits, std::vector<int>(wizard::kControlLayout.size(), 1));
}

TEST_F(WizardTest, EachPageShowsItsControls) {
  InstallGame();
  // With the game registered, the second press gets past page 2 without a folder being opened by
  // hand.
  RegisterGame("C:\\Games\\UT");
  auto& f = Form();
  EXPECT_EQ(Visibility(f), Page({"Memo1", "Label2"}));
  Next();
  EXPECT_EQ(Visibility(f), Page({"Label1", "Label2", "DriveComboBox1", "DirectoryListBox1"}));
  Next();
  EXPECT_EQ(Visibility(f), Page({"CheckBox1", "CheckBox2", "CheckBox3"}));
  Next();
  EXPECT_EQ(Visibility(f), Page({"Memo1"}));
  // Button1 is disabled on the last page but stays visible, as Page() expects.
  EXPECT_FALSE(f.Button1.Enabled());
  EXPECT_TRUE(f.bnNext.Enabled());
  EXPECT_EQ(f.Memo1.Lines(),
            (std::vector<std::string>{"Press Next to activate the UMOD",
                                      "installer. It will take a few seconds", "to load."}));
  EXPECT_TRUE(sys.dialogs.shown.empty());
}

TEST_F(WizardTest, OptionsPageHidesSaveGamesWithoutTournamentExe) {
  // Only Unreal.exe is present.
  InstallGame("C:\\Games\\UT", false, true);
  ReachOptions();
  EXPECT_TRUE(Form().CheckBox1.Visible());
  EXPECT_FALSE(Form().CheckBox3.Visible());
  // Hiding the box leaves its check in place, and the option checks still read it.
  EXPECT_TRUE(Form().CheckBox3.Checked());
}

TEST_F(WizardTest, OptionChecksRefuseAndStepBack) {
  struct Case {
    bool desktop, startMenu, saveGames;
    const char* message;  // nullptr: goes on to page 4
  } cases[] = {
      {false, false, false, "No options selected"},
      {false, false, true, "You cant run the game without adding a shortcut"},
      {true, false, false, nullptr},
      {false, true, true, nullptr},
  };
  // All cases share one sys, so the recorded boxes are cleared by hand. Dropping the form makes
  // the next Form() start again from step 1.
  for (const Case& c : cases) {
    sys.dialogs.shown.clear();
    form.reset();
    InstallGame();
    ReachOptions();
    auto& f = Form();
    f.CheckBox1.SetChecked(c.desktop);
    f.CheckBox2.SetChecked(c.startMenu);
    f.CheckBox3.SetChecked(c.saveGames);
    Next();
    if (c.message) {
      ASSERT_EQ(sys.dialogs.shown.size(), 1u);
      EXPECT_EQ(sys.dialogs.shown[0].text, c.message);
      EXPECT_EQ(sys.dialogs.shown[0].caption, "Error");
      EXPECT_EQ(sys.dialogs.shown[0].buttons, platform::BoxButtons::Ok);
      EXPECT_EQ(f.Step, 3);
      EXPECT_FALSE(f.Finished);
      EXPECT_TRUE(f.CheckBox1.Visible());
    } else {
      // The streamed text is evaluated only when the check fails, and then shown has a first
      // entry.
      EXPECT_TRUE(sys.dialogs.shown.empty()) << sys.dialogs.shown[0].text;
      EXPECT_EQ(f.Step, 4);
      EXPECT_TRUE(f.Finished);
    }
  }
}

TEST_F(WizardTest, HiddenSaveGameBoxStillCountsForTheChecks) {
  InstallGame("C:\\Games\\UT", false, true);
  ReachOptions();
  Form().CheckBox1.SetChecked(false);
  Form().CheckBox2.SetChecked(false);
  Next();
  // The hidden box is still checked, so this counts as save games without a shortcut and not as
  // "No options selected".
  EXPECT_EQ(sys.BoxTexts(),
            std::vector<std::string>{"You cant run the game without adding a shortcut"});
  EXPECT_EQ(Form().Step, 3);
}

TEST_F(WizardTest, WrongDirectoryKeepsPageTwoAndRechecksLater) {
  sys.fileSystem.AddFolder("C:\\Games\\Empty");
  InstallGame();
  Next();
  OpenFolder("C:\\Games\\Empty");
  Next();
  EXPECT_EQ(sys.BoxTexts(), std::vector<std::string>{"Wrong directory"});
  EXPECT_EQ(Form().Step, 2);
  EXPECT_TRUE(Form().DirectoryListBox1.Visible());
  OpenFolder("C:\\Games\\UT");
  Next();
  EXPECT_EQ(Form().Step, 3);
  // The fixture creates the folder as "System", but the form's path ends in lower-case "system",
  // and the strings are compared exactly.
  EXPECT_EQ(Form().SystemDir, "C:\\Games\\UT\\system");
}

TEST_F(WizardTest, AGameTooOldForThePackageKeepsPageTwoWithItsVersionShown) {
  // The demo's package requires UnrealTournament 400.
  sys.fileSystem.AddFile("C:\\Setup\\OstvaneDemo.umod", testsupport::DemoPackage());
  InstallGame("C:\\Games\\Old");
  // Comes after InstallGame, whose own manifest has no Version line.
  sys.fileSystem.AddFile(
      "C:\\Games\\Old\\System\\Manifest.ini",
      "[Setup]\r\nGroup=UnrealTournament\r\n[UnrealTournament]\r\nVersion=348\r\n");
  InstallGame("C:\\Games\\New");
  sys.fileSystem.AddFile(
      "C:\\Games\\New\\System\\Manifest.ini",
      "[Setup]\r\nGroup=UnrealTournament\r\n[UnrealTournament]\r\nVersion=436\r\n");
  RegisterGame("C:\\Games\\New");
  Next();
  // The game found is shown with its version at once.
  EXPECT_EQ(Form().Label2.Caption(), "C:\\Games\\New   (version 436)");
  OpenFolder("C:\\Games\\Old");
  // A folder opened by hand is shown without a version until a press of Next has checked it.
  EXPECT_EQ(Form().Label2.Caption(), "C:\\Games\\Old");
  Next();
  EXPECT_EQ(
      sys.BoxTexts(),
      std::vector<std::string>{
          "Quellfront:Ostvane Demo needs UnrealTournament version 400 or later, and the game "
          "in C:\\Games\\Old is version 348. Update the game, or choose another copy of it."});
  // 348 is below the required 400, so the press does not count and the next one checks again.
  EXPECT_EQ(Form().Step, 2);
  EXPECT_TRUE(Form().DirectoryListBox1.Visible());
  EXPECT_EQ(Form().Label2.Caption(), "C:\\Games\\Old   (version 348)");
  EXPECT_TRUE(sys.log.Contains("refused: the package requires UnrealTournament version 400"));
  // Another copy goes on.
  OpenFolder("C:\\Games\\New");
  EXPECT_EQ(Form().Label2.Caption(), "C:\\Games\\New   (version 436)");
  Next();
  EXPECT_EQ(Form().Step, 3);
  EXPECT_EQ(Form().GameDir, "C:\\Games\\New");
}

TEST_F(WizardTest, StepFiveClosesAndLaterPressesOnlyCount) {
  InstallGame();
  RegisterGame("C:\\Games\\UT");  // the game's installer finds it: the written road
  sys.fileSystem.AddFile("C:\\Setup\\OstvaneDemo.umod", testsupport::DemoPackage());
  ReachOptions();
  Next();
  int closed = 0;
  Form().OnClosed = [&] { ++closed; };
  Next();
  EXPECT_EQ(Form().Step, 5);
  EXPECT_EQ(closed, 1);
  Next();
  Next();
  // The two further presses take Step from 5 to 7, while the close callback and the opened package
  // both stay at one.
  EXPECT_EQ(Form().Step, 7);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(sys.shell.opened.size(), 1u);
}

TEST_F(WizardTest, PlatformErrorInStepTwoOrThreeKeepsStepWithThePageInView) {
  // A registry value of the wrong type fails step 2: page 1 stays, and so does Step.
  sys.registry.Set(platform::RootKey::LocalMachine,
                   "Software\\Unreal Technology\\Installed Apps\\UnrealTournament", "Folder",
                   {fakes::ValueType::Dword, "\x01"}, platform::RegistryView::Wow32);
  Next();
  EXPECT_EQ(sys.BoxTexts(), std::vector<std::string>{"Invalid data type for 'Folder'"});
  EXPECT_EQ(Form().Step, 1);
  EXPECT_TRUE(Form().Memo1.Visible());

  // A game system folder that cannot be entered fails step 3: page 2 stays.
  InstallGame();
  // Replaces the bad value under the same name and view, so step 2 can now succeed.
  RegisterGame("C:\\Games\\UT");
  sys.fileSystem.DenyEntry("C:\\Games\\UT\\System");
  Next();
  ASSERT_EQ(Form().Step, 2);
  OpenFolder("C:\\Games\\UT");
  Next();
  // The last box is read because the registry error is still first in the list.
  EXPECT_EQ(sys.dialogs.shown.back().text, "File access denied.");
  EXPECT_EQ(Form().Step, 2);
  EXPECT_EQ(Form().SystemDir, "");
  EXPECT_TRUE(Form().DirectoryListBox1.Visible());
  // So the next press checks again instead of applying options without a game.
  sys.fileSystem.DenyEntry("C:\\Games\\UT\\System", false);
  // The folder list still stands at the game, so it need not be opened again.
  Next();
  EXPECT_EQ(Form().Step, 3);
  EXPECT_EQ(Form().SystemDir, "C:\\Games\\UT\\system");
}

TEST_F(WizardTest, PlatformErrorInStepFourLeavesPageThreeAndNextAsksToQuit) {
  InstallGame();
  sys.registry.RefuseWrites(platform::RootKey::ClassesRoot, "UTSave\\DefaultIcon");
  ReachOptions();
  Next();
  EXPECT_EQ(sys.BoxTexts(), std::vector<std::string>{"Failed to set data for ''"});
  EXPECT_EQ(sys.dialogs.shown[0].caption, "Ostvane Configuration");
  // Unlike a failure in step 2 or 3, this one keeps the new Step although page 3 stays in view.
  // The next press is therefore step 5, which finds Finished false and asks.
  EXPECT_EQ(Form().Step, 4);
  EXPECT_FALSE(Form().Finished);
  EXPECT_TRUE(Form().CheckBox1.Visible());

  // The answer has to be queued before the press that shows the question.
  sys.dialogs.answers = {platform::BoxAnswer::No};
  Next();
  EXPECT_EQ(Form().Step, 5);
  EXPECT_EQ(sys.dialogs.shown.back().text,
            "Configuration not finished. Do you still want to exit ? ");
  // Answering No keeps the window open, though Step has already moved to 5.
  EXPECT_FALSE(Form().Closed());
}
