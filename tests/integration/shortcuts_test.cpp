/*
 * Checks the Desktop and Start Menu shortcuts that the wizard makes when Next is pressed on the
 * options page. The fake shell keeps the saved links by path, and the Start Menu location is read
 * from a registry value. The Desktop link comes first, then the Start Menu link, then the
 * saved-game association. A shortcut that cannot be placed or saved is reported in a box and the
 * step goes on, whereas a platform error ends the step and leaves the wizard unfinished.
 */
#include "tests/wizard/wizard_test_fixture.h"

namespace {
const char* kDesktopLink = "C:\\Users\\player\\Desktop\\Ostvane.lnk";
const char* kMenuLink = "C:\\Users\\player\\Start Menu\\Programs\\Ostvane\\Ostvane.lnk";
}  // namespace

using ShortcutTest = WizardTest;

TEST_F(ShortcutTest, BothShortcutsStartTheGameWithTheModsIni) {
  struct Case {
    bool tournament, unreal;
    const char* target;
  } cases[] = {
      {true, true, "C:\\Program Files\\UT 1\\system\\UnrealTournament.exe"},
      {false, true, "C:\\Program Files\\UT 2\\system\\Unreal.exe"},
  };
  int n = 1;
  for (const Case& c : cases) {
    // Each case gets its own root, \"UT 1\" and then \"UT 2\", so the UnrealTournament.exe of the
    // first install cannot be picked up in the second, which has to fall back to Unreal.exe.
    std::string root = "C:\\Program Files\\UT " + std::to_string(n++);
    InstallGame(root, c.tournament, c.unreal);
    form.reset();
    ReachOptions(root);
    Next();
    ASSERT_TRUE(Form().Finished);
    for (const char* file : {kDesktopLink, kMenuLink}) {
      ASSERT_EQ(sys.shell.links.count(file), 1u) << file;
      const platform::Shortcut& link = sys.shell.links[file];
      EXPECT_EQ(link.target, c.target);
      // The working folder keeps its trailing backslash.
      EXPECT_EQ(link.workingFolder, root + "\\system\\");
      EXPECT_EQ(link.arguments, "INI=Kallomere.ini");
    }
    EXPECT_TRUE(sys.fileSystem.FolderExists("C:\\Users\\player\\Start Menu\\Programs\\Ostvane"));
  }
  // The second run overwrote the same two files.
  EXPECT_EQ(sys.shell.links.size(), 2u);
  EXPECT_TRUE(sys.dialogs.shown.empty());
}

TEST_F(ShortcutTest, UnusableStartMenuSettingIsReportedAndTheRestGoesOn) {
  struct Case {
    const char* name;
    bool setValue;
    fakes::Value value;
    const char* message;        // nullptr: the shortcut is made
    bool onlyReadable = false;  // the key grants reading but not full access
  } cases[] = {
      {"empty value", true, {fakes::ValueType::String, ""}, "Cant create shortcut on Start Menu"},
      {"expandable value",
       true,
       {fakes::ValueType::ExpandString, "%USERPROFILE%\\Start Menu\\Programs"},
       nullptr},
      {"another type", true, {fakes::ValueType::Dword, "1"}, "Invalid data type for 'Programs'"},
      {"a key that grants only reading",
       true,
       {fakes::ValueType::String, "C:\\Users\\player\\Menu"},
       "Cant create shortcut on Start Menu",
       true},
  };
  // Needed by the expandable row: %USERPROFILE%\\Start Menu\\Programs then expands to the folder
  // that kMenuLink lies in.
  sys.registry.SetEnvironment("USERPROFILE", "C:\\Users\\player");
  InstallGame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form.reset();
    sys.shell.links.clear();
    sys.registry.writes.clear();
    sys.dialogs.shown.clear();
    if (c.setValue) SetPrograms(c.value);
    // The refusal is not lifted again inside the loop, so the row that sets it has to stay last.
    if (c.onlyReadable)
      sys.registry.RefuseFullAccess(platform::RootKey::CurrentUser, kShellFolders);
    ReachOptions();
    Next();
    EXPECT_EQ(sys.shell.links.count(kDesktopLink), 1u);  // made first
    // A row with a message expects no Start Menu link, and a row without one expects exactly one.
    EXPECT_EQ(sys.shell.links.count(kMenuLink), c.message ? 0u : 1u);
    if (c.message) {
      EXPECT_EQ(sys.BoxTexts(), std::vector<std::string>{c.message});
    }
    EXPECT_EQ(sys.registry.openKeys, 0);
    // Of the rows here only the Dword is a platform error. The empty value and the read-only key
    // merely cost the Start Menu shortcut, and the four association rows are still written.
    bool platformError = c.value.type == fakes::ValueType::Dword;
    // A platform error ends the step: no association and not finished.
    EXPECT_EQ(sys.registry.writes.size(), platformError ? 0u : 4u);
    EXPECT_EQ(Form().Finished, !platformError);
  }
}

TEST_F(WizardTest, MissingShellFoldersKeyCountsAsEmpty) {
  sys.registry.DeleteKey(platform::RootKey::CurrentUser, kShellFolders);
  InstallGame();
  ReachOptions();
  Next();
  // A missing key gives the same message as an empty Programs value, and the step still finishes.
  EXPECT_EQ(sys.BoxTexts(), std::vector<std::string>{"Cant create shortcut on Start Menu"});
  EXPECT_TRUE(Form().Finished);
}

TEST_F(ShortcutTest, ShortcutsThatCannotBeSavedAreReported) {
  InstallGame();
  sys.shell.refusedSaves = {kDesktopLink, kMenuLink};
  ReachOptions();
  Next();
  // The boxes appear in the order in which the shortcuts are tried, and neither failure holds back
  // the other or the association.
  EXPECT_EQ(sys.BoxTexts(), (std::vector<std::string>{"Cant create shortcut on Desktop",
                                                      "Cant create shortcut on Start Menu"}));
  EXPECT_TRUE(sys.log.Contains("write shortcut \"" + std::string(kDesktopLink) +
                               "\": failed, Access is denied"));
  EXPECT_EQ(sys.registry.writes.size(), 4u);
  EXPECT_TRUE(Form().Finished);
}

TEST_F(ShortcutTest, UnknownDesktopWritesNothingAndIsReported) {
  InstallGame();
  sys.shell.desktop = "";
  ReachOptions();
  Next();
  EXPECT_EQ(sys.BoxTexts(), std::vector<std::string>{"Cant create shortcut on Desktop"});
  // The Start Menu link is the sole save attempted: without a Desktop folder there is no path to
  // try.
  EXPECT_EQ(sys.shell.saveOrder, std::vector<std::string>{kMenuLink});
}

TEST_F(ShortcutTest, MissingLinkObjectEndsTheStep) {
  InstallGame();
  sys.shell.linkObjectMissing = true;
  ReachOptions();
  Next();
  // One box rather than two: the error on the first shortcut ends the step before the Start Menu
  // is tried, and the wizard stays on step 4.
  EXPECT_EQ(sys.BoxTexts(), std::vector<std::string>{"Class not registered."});
  EXPECT_FALSE(Form().Finished);
  EXPECT_EQ(Form().Step, 4);
}
