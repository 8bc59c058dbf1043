/*
 * Follows the saved-game file association from the wizard's options page into an in-memory
 * registry. Each test installs a game, walks to the options, presses Next and then compares the
 * registry writes, message boxes and shell notices left behind. Four default values are written in
 * a fixed order, with the file extension last, and a refused write stops the sequence. When the
 * machine-wide classes refuse access, the same association goes to the player's own classes
 * instead.
 */
#include "tests/wizard/wizard_test_fixture.h"

namespace {

// The marker "<absent>" keeps a missing value apart from one that is present but empty.
std::string DefaultValue(fakes::MemoryRegistry& registry, const std::string& key) {
  const fakes::Value* value = registry.Get(platform::RootKey::ClassesRoot, key, "");
  return value ? value->data : "<absent>";
}

}  // namespace

TEST_F(WizardTest, SaveGamesOpenInTheGameWithAQuotedPath) {
  InstallGame("C:\\Program Files\\Unreal Tournament");
  sys.registry.Set(platform::RootKey::ClassesRoot, "UTSave", "EditFlags",
                   {fakes::ValueType::Dword, "0"});
  ReachOptions("C:\\Program Files\\Unreal Tournament");
  Next();
  // The whole vector is compared, so order counts as well as content. Both the program and %1
  // stand in quotes because the install path and a saved game's path may contain spaces. The keys
  // appear here in lower case, as the fake records them.
  EXPECT_EQ(sys.registry.writes,
            (std::vector<std::string>{
                "utsave=UT Savegame File",
                "utsave\\defaulticon=C:\\Program Files\\Unreal Tournament\\Help\\Unreal.ico",
                "utsave\\shell\\open\\command=\"C:\\Program Files\\Unreal "
                "Tournament\\system\\UnrealTournament.exe\" \"%1\"",
                ".usa=UTSave",
            }));
  EXPECT_NE(sys.registry.Get(platform::RootKey::ClassesRoot, "UTSave", "EditFlags"), nullptr);
  EXPECT_EQ(sys.registry.openKeys, 0);
  EXPECT_EQ(sys.shell.associationNotices, 1);
  EXPECT_TRUE(Form().Finished);
}

TEST_F(WizardTest, FailedWriteKeepsEarlierRowsAndLeavesTheWizardUnfinished) {
  InstallGame();
  // This is the third of the four rows. The two before it stay in place, the .usa row is never
  // reached, and no association notice goes out.
  sys.registry.RefuseWrites(platform::RootKey::ClassesRoot, "UTSave\\shell\\open\\command");
  ReachOptions();
  Next();
  EXPECT_EQ(sys.BoxTexts(), std::vector<std::string>{"Failed to set data for ''"});
  EXPECT_EQ(DefaultValue(sys.registry, "UTSave"), "UT Savegame File");
  EXPECT_EQ(DefaultValue(sys.registry, "UTSave\\DefaultIcon"), "C:\\Games\\UT\\Help\\Unreal.ico");
  EXPECT_EQ(DefaultValue(sys.registry, ".usa"), "<absent>");
  EXPECT_EQ(sys.registry.openKeys, 0);
  EXPECT_EQ(sys.shell.associationNotices, 0);
  EXPECT_FALSE(Form().Finished);
}

TEST_F(WizardTest, NoAssociationWithoutTournamentExeOrWhenUnchecked) {
  // The flags install Unreal.exe without UnrealTournament.exe, so the association is left out
  // although its box was not cleared.
  InstallGame("C:\\Games\\UT", false, true);
  ReachOptions();
  Next();
  EXPECT_TRUE(Form().Finished);

  InstallGame("C:\\Games\\UT2");
  form.reset();
  ReachOptions("C:\\Games\\UT2");
  // The box can be cleared only once the options page is reached, and it must happen before Next,
  // which carries out the choices.
  Form().CheckBox3.SetChecked(false);
  Next();
  EXPECT_TRUE(Form().Finished);
  // The write list is not emptied between the two runs, so this one check covers both.
  EXPECT_TRUE(sys.registry.writes.empty());
  EXPECT_FALSE(sys.registry.HasKey(platform::RootKey::ClassesRoot, "UTSave"));
}

// A standard account may not write the machine-wide classes.
TEST_F(WizardTest, RefusedMachineClassesFallBackToThePerUserClasses) {
  using platform::RootKey;
  struct Case {
    const char* name;
    bool denyUser;
    bool finished;
    std::vector<std::string> boxes;
  } cases[] = {
      {"per-user classes accept", false, true, {}},
      {"per-user classes refuse too", true, false, {"Failed to set data for ''"}},
  };
  InstallGame("C:\\Games\\UT");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sys.registry = fakes::MemoryRegistry();
    // The fresh registry has lost the Start Menu setting, and without it the shortcut step would
    // add a box of its own to the expected list.
    SetPrograms({fakes::ValueType::String, "C:\\Users\\player\\Start Menu\\Programs"});
    sys.registry.DenyAccess(RootKey::ClassesRoot, "");
    // Only the classes branch is denied, so the Programs setting elsewhere under CurrentUser stays
    // readable and the single expected box comes from the association.
    if (c.denyUser) sys.registry.DenyAccess(RootKey::CurrentUser, "Software\\Classes");
    sys.dialogs.shown.clear();
    form.reset();
    ReachOptions();
    Next();
    EXPECT_EQ(sys.BoxTexts(), c.boxes);
    EXPECT_EQ(Form().Finished, c.finished);
    EXPECT_FALSE(sys.registry.HasKey(RootKey::ClassesRoot, "UTSave"));
    const fakes::Value* command = sys.registry.Get(
        RootKey::CurrentUser, "Software\\Classes\\UTSave\\shell\\open\\command", "");
    const fakes::Value* usa = sys.registry.Get(RootKey::CurrentUser, "Software\\Classes\\.usa", "");
    if (c.denyUser) {
      EXPECT_EQ(command, nullptr);
      EXPECT_EQ(usa, nullptr);
    } else {
      ASSERT_NE(command, nullptr);
      EXPECT_EQ(command->data, "\"C:\\Games\\UT\\system\\UnrealTournament.exe\" \"%1\"");
      ASSERT_NE(usa, nullptr);
      EXPECT_EQ(usa->data, "UTSave");
      EXPECT_TRUE(sys.log.Contains("per-user classes"));
    }
    EXPECT_EQ(sys.registry.openKeys, 0);
  }
}
