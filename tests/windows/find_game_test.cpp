// Finding the game on page 2: the registry entry, browsing, and the check.
#include "tests/windows/wizard_run_fixture.h"

class FindGame : public WizardRun {
 protected:
  driver::TempFolder games{"games"};
  // A blank and non-ANSI letters in the path, as players' folders have them.
  std::string root = games / "Unreal Tournament Игра 游戏";

  // To page 2, waiting for the browser to show.
  void ToPageTwo() {
    wizard->Next();
    ASSERT_TRUE(wizard->WaitVisible("DirectoryListBox1"));
  }
  bool ReachesOptions() {
    wizard->Next();
    return wizard->WaitVisible("CheckBox1");
  }
};

TEST_F(FindGame, RegisteredGameIsPreselected) {
  driver::InstallStandInGame(root);
  driver::RegisterGame(root);
  auto& w = Start();
  ToPageTwo();
  EXPECT_TRUE(driver::WaitUntil([&] { return w.Text("Label2") == root; })) << w.Text("Label2");
  EXPECT_EQ(w.Text("DriveComboBox1"), "c:");
  auto entries = w.FolderEntries();
  int current = w.FolderEntry("Unreal Tournament Игра 游戏");
  ASSERT_GE(current, 0);
  EXPECT_EQ(w.SelectedFolderEntry(), current);
  EXPECT_EQ(entries[current + 1], "Help");              // its subfolders follow, sorted
  driver::SaveScreenshot(w.Form(), "page2-long-path");  // the path shortened to fit
  EXPECT_TRUE(ReachesOptions());
  EXPECT_TRUE(w.WaitVisible("CheckBox3"));
}

TEST_F(FindGame, RegistryValueOfAnotherTypeIsReported) {
  DWORD number = 7;
  driver::SetValue(HKEY_LOCAL_MACHINE, driver::kGameKey, "Folder", REG_DWORD, &number,
                   sizeof number, KEY_WOW64_32KEY);
  auto& w = Start();
  w.Next();
  auto box = w.WaitForBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->caption, "Ostvane Configuration");
  EXPECT_EQ(box->text, "Invalid data type for 'Folder'");
  EXPECT_EQ(box->buttons, std::vector<std::string>{"OK"});
  driver::SaveScreenshot(box->hwnd, "error-box");
  w.PressBoxButton(*box, IDOK);
  EXPECT_TRUE(w.Visible("Memo1"));  // page 1 stays
  EXPECT_FALSE(w.Visible("DirectoryListBox1"));
  // With the value mended, the next press goes on.
  driver::RegisterGame(program.path());
  ToPageTwo();
  EXPECT_TRUE(driver::WaitUntil([&] { return w.Text("Label2") == program.path(); }))
      << w.Text("Label2");
}

TEST_F(FindGame, EachWayOfPointingAtTheGameIsRecognised) {
  driver::InstallStandInGame(root);
  struct Case {
    const char* name;
    std::string startIn;
    const char* highlight;  // a list entry to single-click, or nullptr
  } cases[] = {
      {"the game folder opened", root, nullptr},
      {"its System folder opened", root + "\\System", nullptr},
      {"a game subfolder opened", root + "\\Maps", nullptr},
      {"the game folder highlighted", games.path(), "Unreal Tournament Игра 游戏"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& w = Start(c.startIn);
    ToPageTwo();
    if (c.highlight) {
      int entry = w.FolderEntry(c.highlight);
      ASSERT_GE(entry, 0);
      w.SelectFolderEntry(entry);
      EXPECT_EQ(w.Text("Label2"), c.startIn);  // selecting changes nothing else
    }
    EXPECT_TRUE(ReachesOptions());
    EXPECT_TRUE(w.WaitVisible("CheckBox3"));
    EXPECT_FALSE(w.Visible("DirectoryListBox1"));
  }
}

TEST_F(FindGame, BrowsingByDoubleClickAndTheWrongFolder) {
  driver::InstallStandInGame(root, false, true);  // only Unreal.exe
  auto& w = Start(games.path());
  ToPageTwo();

  w.Next();
  auto box = w.WaitForBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->caption, "Error");
  EXPECT_EQ(box->text, "Wrong directory");
  EXPECT_EQ(box->buttons, std::vector<std::string>{"OK"});
  w.PressBoxButton(*box, IDOK);
  EXPECT_TRUE(w.Visible("DirectoryListBox1"));

  int entry = w.FolderEntry("Unreal Tournament Игра 游戏");
  ASSERT_GE(entry, 0);
  w.OpenFolderEntry(entry);
  ASSERT_TRUE(driver::WaitUntil([&] { return w.Text("Label2") == root; }));
  EXPECT_TRUE(ReachesOptions());
  EXPECT_FALSE(w.Visible("CheckBox3"));  // no saved games without UnrealTournament.exe
}

TEST_F(FindGame, KeysOpenFoldersInTheList) {
  driver::InstallStandInGame(root);
  auto& w = Start(games.path());
  ToPageTwo();
  int entry = w.FolderEntry("Unreal Tournament Игра 游戏");
  ASSERT_GE(entry, 0);
  SetForegroundWindow(w.Form());
  w.SelectFolderEntry(entry);
  // Enter in the list opens the highlighted folder rather than pressing Next.
  w.PressKeys({VK_RETURN});
  ASSERT_TRUE(driver::WaitUntil([&] { return w.Text("Label2") == root; }));
  EXPECT_TRUE(w.Visible("DirectoryListBox1"));
}

TEST_F(FindGame, DriveThatCannotBeEnteredIsReported) {
  // scripts/test maps Q: to a target that does not exist.
  auto& w = Start(games.path());
  ToPageTwo();
  HWND box = w.Control("DriveComboBox1");
  if (SendMessageW(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(L"q:")) < 0)
    FAIL() << "no drive Q: here: the test command makes it";
  w.SelectDrive('Q');
  auto error = w.WaitForBox();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->caption, "Ostvane Configuration");
  // Wine says the path is not found; Windows, for a drive without a medium, not ready.
  EXPECT_TRUE(error->text == "Invalid filename." || error->text == "File not found." ||
              error->text == "I/O error 21.")
      << error->text;
  w.PressBoxButton(*error, IDOK);
  EXPECT_EQ(w.Text("DriveComboBox1"), "q:");
  EXPECT_TRUE(driver::WaitUntil([&] { return w.Text("Label2") == games.path(); }))
      << w.Text("Label2");
}

// The game on another drive than the start folder's: a Windows process keeps
// no current folder per drive, so the drive box's change events must not
// leave the list on that drive's root.
TEST_F(FindGame, RegisteredGameOnAnotherDriveIsPreselected) {
  // scripts/test maps G: to a folder of the sandbox.
  if (!(GetLogicalDrives() & (1u << ('G' - 'A'))))
    FAIL() << "no drive G: here: the test command makes it";
  std::string gameRoot = "G:\\Spiele\\Unreal Tournament";
  driver::RemoveTree("G:\\Spiele");
  driver::InstallStandInGame(gameRoot);
  driver::RegisterGame(gameRoot);
  auto& w = Start(games.path());  // started on C:
  ToPageTwo();
  EXPECT_EQ(w.Text("DriveComboBox1"), "g:");
  EXPECT_TRUE(driver::WaitUntil([&] { return w.Text("Label2") == gameRoot; })) << w.Text("Label2");
  int current = w.FolderEntry("Unreal Tournament");
  ASSERT_GE(current, 0);
  EXPECT_EQ(w.SelectedFolderEntry(), current);
  EXPECT_TRUE(ReachesOptions());
  driver::RemoveTree("G:\\Spiele");
}
