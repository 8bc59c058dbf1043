/*
 * Drives the wizard to its options page and checks what pressing Next does to the saved-game
 * association. The registry and shell are in-memory fakes, so each test can compare exact writes,
 * boxes and notices. The association is a run of four default values that stops at the first
 * refused write and is not rolled back. It is skipped when UnrealTournament.exe is missing or its
 * box is cleared.
 */
#include "tests/wizard_fixture.h"

namespace {

std::string DefaultValue(fakes::MemoryRegistry& registry, const std::string& key) {
  const fakes::Value* value = registry.Get(platform::RootKey::ClassesRoot, key, "");
  return value ? value->data : "<absent>";
}

}  // namespace

TEST_F(WizardTest, SaveGamesOpenInTheGameWithAQuotedPath) {
  InstallGame("C:\\Program Files\\Unreal Tournament");
  // A foreign value placed under the key beforehand, to show that writing the association leaves
  // it alone.
  sys.registry.Set(platform::RootKey::ClassesRoot, "UTSave", "EditFlags",
                   {fakes::ValueType::Dword, "0"});
  ReachOptions("C:\\Program Files\\Unreal Tournament");
  Next();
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
  sys.registry.RefuseWrites(platform::RootKey::ClassesRoot, "UTSave\\shell\\open\\command");
  ReachOptions();
  // Next writes the description and the icon, fails on the command, and stops before .usa.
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
  InstallGame("C:\\Games\\UT", false, true);
  ReachOptions();
  Next();
  EXPECT_TRUE(Form().Finished);

  InstallGame("C:\\Games\\UT2");
  // Drops the finished form, so the second pass goes through the wizard anew.
  form.reset();
  ReachOptions("C:\\Games\\UT2");
  Form().CheckBox3.SetChecked(false);
  Next();
  EXPECT_TRUE(Form().Finished);
  EXPECT_TRUE(sys.registry.writes.empty());
  EXPECT_FALSE(sys.registry.HasKey(platform::RootKey::ClassesRoot, "UTSave"));
}
