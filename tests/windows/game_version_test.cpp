// The game's version and the copy of its ini files it reads, under Wine: a
// game too old for the package is refused on page 2's Next and by /silent
// (exit code 12), nothing written; a 436-style game under Program Files
// with a VirtualStore copy of its ini gets the package's lines in that copy,
// and the removal takes them back from there.
#include "cli/exit_codes.h"
#include "testing/support/pe_writer.h"
#include "tests/windows/journey_fixture.h"

namespace {

// A folder this test makes outside its temporary ones, gone when it ends.
struct MadeFolder {
  std::string path;
  ~MadeFolder() { driver::RemoveTree(path); }
};

}  // namespace

class GameVersion : public Journey {
 protected:
  std::string Log() { return driver::ReadTextFile(program / "run.log"); }
  std::string LogSwitch() { return " /log=\"" + program / "run.log" + "\""; }
};

TEST_F(GameVersion, AGameTooOldForThePackageIsRefusedOnPageTwoAndBySilent) {
  std::string root = PrepareEverything();
  const std::string record =
      "[Setup]\r\nProduct=UnrealTournament\r\nGroup=UnrealTournament\r\n\r\n"
      "[UnrealTournament]\r\nCaption=Unreal Tournament\r\nVersion=400\r\n";
  driver::WriteTextFile(root + "\\System\\Manifest.ini", record);
  WithPackage(testsupport::DemoPackageRequiring("436"));
  const std::string refusal =
      "Quellfront:Ostvane Demo needs UnrealTournament version 436 or "
      "later, and the game in " +
      root +
      " is version 400. Update the game, or choose another copy "
      "of it.";

  auto& w = Start();
  NextTo("DirectoryListBox1");
  // The game found, with its version beside it.
  EXPECT_TRUE(driver::WaitUntil([&] { return w.Text("Label2") == root + "   (version 400)"; }))
      << w.Text("Label2");
  driver::SaveScreenshot(w.Form(), "page2-game-version");
  w.Next();
  ExpectBox(refusal.c_str(), "Error", {"OK"}, IDOK);
  // Page 2 stays, for another copy to be chosen.
  EXPECT_TRUE(w.Visible("DirectoryListBox1"));
  EXPECT_FALSE(w.Visible("CheckBox1"));
  EXPECT_EQ(w.Text("Label2"), root + "   (version 400)");
  w.CloseWindow();
  ExpectBox("Configuration not finished. Do you still want to exit ? ", "Confirm", {"&Yes", "&No"},
            IDYES);
  ASSERT_TRUE(w.WaitForExit());
  EXPECT_TRUE(NothingWritten());

  auto run = driver::RunWizard(program.path(), "/silent" + LogSwitch());
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exitCode, static_cast<DWORD>(cli::kGameTooOld));
  EXPECT_FALSE(run.windowShown);
  std::string log = Log();
  EXPECT_NE(log.find(refusal), std::string::npos) << log;
  EXPECT_NE(log.find("nothing written"), std::string::npos) << log;
  EXPECT_TRUE(NothingWritten());
  EXPECT_TRUE(driver::Starts(handler).empty());
  EXPECT_FALSE(driver::FileExists(root + "\\System\\OstvaneDemo.u"));
  EXPECT_EQ(driver::ReadTextFile(root + "\\System\\Manifest.ini"), record);
}

TEST_F(GameVersion, TheLinesLandInTheVirtualStoreCopyTheGameReadsAndComeBackFromThere) {
  const std::string name = "Ostvane Test UT " + std::to_string(GetCurrentProcessId());
  MadeFolder gameFolder{"C:\\Program Files (x86)\\" + name};
  MadeFolder storeFolder{driver::LocalAppDataFolder() + "\\VirtualStore\\Program Files (x86)\\" +
                         name};
  const std::string& root = gameFolder.path;
  driver::InstallStandInGame(root, true, false);
  // The 436 build: a 32-bit program without a manifest (the recorder is a
  // 64-bit one, which Windows never virtualizes). Nothing starts it here.
  driver::WriteTextFile(root + "\\System\\UnrealTournament.exe", testsupport::Game436Program());
  const std::string gameIni = root + "\\System\\UnrealTournament.ini";
  const std::string copyIni = storeFolder.path + "\\System\\UnrealTournament.ini";
  const std::string theirs = driver::ReadTextFile(gameIni);
  const std::string players =
      "[Engine.GameEngine]\r\nServerPackages=Botpack\r\nServerPackages=PlayersMod\r\n";
  driver::MakeFolders(storeFolder.path + "\\System");
  driver::WriteTextFile(copyIni, players);
  WithPackage();

  auto run = driver::RunWizard(
      program.path(), "/silent /tasks=desktop,package /dir=\"" + root + "\"" + LogSwitch());
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exitCode, static_cast<DWORD>(cli::kDone)) << Log();
  EXPECT_EQ(driver::ReadTextFile(copyIni), players + "ServerPackages=OstvaneDemo\r\n");
  EXPECT_EQ(driver::ReadTextFile(gameIni), theirs);
  EXPECT_TRUE(driver::FileExists(root + "\\System\\OstvaneDemo.u"));
  std::string log = Log();
  EXPECT_NE(log.find("has no manifest: Windows virtualizes it"), std::string::npos) << log;
  EXPECT_NE(log.find("the game reads \"System\\UnrealTournament.ini\" from \"" + copyIni + "\""),
            std::string::npos)
      << log;
  const std::string installed =
      driver::ReadTextFile(driver::LocalAppDataFolder() + "\\Programs\\Ostvane\\Installed.ini");
  EXPECT_NE(installed.find("ServerPackages\t0\t\tOstvaneDemo\tVirtualStore"), std::string::npos)
      << installed;
  // Nothing of either change left behind.
  for (const std::string& folder : {root + "\\System", storeFolder.path + "\\System"})
    for (const char* left : {"\\InstallOstvane.journal", "\\InstallOstvane.commit"})
      EXPECT_FALSE(driver::FileExists(folder + left)) << folder + left;

  auto removal =
      driver::RunWizard(program.path(), "/remove /silent /dir=\"" + root + "\"" + LogSwitch());
  ASSERT_TRUE(removal.ended);
  EXPECT_EQ(removal.exitCode, static_cast<DWORD>(cli::kDone)) << Log();
  EXPECT_EQ(driver::ReadTextFile(copyIni), players);
  EXPECT_EQ(driver::ReadTextFile(gameIni), theirs);
  EXPECT_FALSE(driver::FileExists(root + "\\System\\OstvaneDemo.u"));
}
