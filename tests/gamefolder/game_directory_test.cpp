/*
 * Checks how page 2 of the wizard decides whether the folder the player chose belongs to the game.
 * Each test puts a game on the in-memory platform, opens a folder, perhaps highlights an entry,
 * and presses Next. An accepted folder leads to page 3 with the game's folder, its system folder
 * and the program flags set. A refused one shows a single message and leaves the form's values
 * alone.
 */
#include "tests/wizard/wizard_test_fixture.h"

namespace {

// Gives -1 when no entry has that text, so the caller must check before selecting.
int EntryIndex(const ui::DirectoryListBox& list, const std::string& text) {
  const auto& entries = list.Entries();
  for (int i = 0; i < static_cast<int>(entries.size()); ++i)
    if (entries[i].text == text) return i;
  return -1;
}

}  // namespace

class GameDirectoryTest : public WizardTest {
 protected:
  // Opens `folder` on page 2, highlights `selected` (empty: leave the default)
  // and presses Next.
  void CheckFolder(const std::string& folder, const std::string& selected = "") {
    // One test calls this many times. Dropping the form and the recorded boxes makes each call
    // start from page 1 and see only its own messages.
    form.reset();
    sys.dialogs.shown.clear();
    Next();
    OpenFolder(folder);
    if (!selected.empty()) {
      int index = EntryIndex(Form().DirectoryListBox1, selected);
      ASSERT_GE(index, 0) << selected;
      Form().DirectoryListBox1.Select(index);
    }
    // What a refusal must leave as it was.
    Form().SystemDir = "unchanged";
    Form().GameDir = "unchanged";
    // Both are set to true so that a refusal that clears them shows up, and so that an accepted
    // folder has to clear the one whose program is missing.
    Form().HasTournamentExe = Form().HasUnrealExe = true;
    Next();
  }
};

TEST_F(GameDirectoryTest, RecognisesTheGameByTheThreeRules) {
  InstallGame("C:\\Games\\UT");
  sys.fileSystem.AddFolder("C:\\Games\\Other");
  struct Case {
    const char* folder;
    const char* selected;
    bool found;
  } cases[] = {
      {"C:\\Games\\UT", "", true},          // the folder itself
      {"C:\\Games", "UT", true},            // its highlighted entry
      {"C:\\Games\\UT\\System", "", true},  // the system folder, through its parent
      {"C:\\Games\\UT\\Maps", "", true},    // any game subfolder, through its parent
      {"C:\\Games", "", false},
      {"C:\\Games", "Other", false},
  };
  for (const Case& c : cases) {
    CheckFolder(c.folder, c.selected);
    SCOPED_TRACE(std::string(c.folder) + " / " + c.selected);
    if (c.found) {
      EXPECT_EQ(Form().Step, 3);
      EXPECT_EQ(Form().SystemDir, "C:\\Games\\UT\\system");
      EXPECT_EQ(Form().GameDir, "C:\\Games\\UT");
      EXPECT_TRUE(sys.dialogs.shown.empty());
      // Accepting a folder also moves the process's working folder to the system folder.
      EXPECT_EQ(sys.fileSystem.WorkingFolder(), "C:\\Games\\UT\\system");
    } else {
      EXPECT_EQ(Form().Step, 2);
      EXPECT_EQ(sys.BoxTexts(), std::vector<std::string>{"Wrong directory"});
      EXPECT_EQ(Form().SystemDir, "unchanged");
      EXPECT_EQ(Form().GameDir, "unchanged");
      EXPECT_TRUE(Form().HasTournamentExe && Form().HasUnrealExe);
      EXPECT_TRUE(Form().DirectoryListBox1.Visible());
    }
  }
}

TEST_F(GameDirectoryTest, SetsTheExecutableFlags) {
  struct Case {
    bool tournament, unreal;
  } cases[] = {{true, true}, {true, false}, {false, true}};
  // Each case gets a new root, C:\UT0, C:\UT1 and so on, so programs from an earlier case cannot
  // set a flag.
  int n = 0;
  for (const Case& c : cases) {
    std::string root = "C:\\UT" + std::to_string(n++);
    InstallGame(root, c.tournament, c.unreal);
    CheckFolder(root);
    EXPECT_EQ(Form().Step, 3);
    EXPECT_EQ(Form().HasTournamentExe, c.tournament);
    EXPECT_EQ(Form().HasUnrealExe, c.unreal);
  }
}

TEST_F(GameDirectoryTest, SystemFolderWithoutExecutablesFallsThroughToTheNextRule) {
  // C:\Games\UT\Maps\system exists but is empty: the parent rule still finds the game.
  InstallGame();
  sys.fileSystem.AddFolder("C:\\Games\\UT\\Maps\\System");
  CheckFolder("C:\\Games\\UT\\Maps");
  EXPECT_EQ(Form().Step, 3);
  EXPECT_EQ(Form().SystemDir, "C:\\Games\\UT\\system");
}

TEST_F(GameDirectoryTest, GameAtADriveRoot) {
  // The parent of C:\System is kept as "C:" without a backslash, so that adding "\system" gives
  // C:\system and not a doubled separator.
  sys.fileSystem.AddFile("C:\\System\\UnrealTournament.exe");
  CheckFolder("C:\\System");
  EXPECT_EQ(Form().Step, 3);
  EXPECT_EQ(Form().SystemDir, "C:\\system");
  EXPECT_EQ(Form().GameDir, "C:");
}

TEST_F(GameDirectoryTest, NonAnsiAndBlankFolderNames) {
  // The name mixes blanks with UTF-8 sequences of two and three bytes, and must come back byte for
  // byte once \Maps is cut off.
  const std::string root = "C:\\Spiele\\Unreal Tournament \xD0\x9A\xD0\xB8\xD1\x80 \xE6\xB8\xB8";
  InstallGame(root);
  CheckFolder(root + "\\Maps");
  EXPECT_EQ(Form().Step, 3);
  EXPECT_EQ(Form().GameDir, root);
}
