// Which runs elevate, and what an elevated run writes and reads, on the
// in-memory platform.
#include "cli/exit_codes.h"
#include "cli/silent_run.h"
#include "integration/installed/install_form.h"
#include "integration/installed/installed_record.h"
#include "integration/installed/registration.h"
#include "tests/wizard/wizard_test_fixture.h"

namespace {

using integration::InstallForm;
using platform::RootKey;

constexpr const char* kProtected = "C:\\Program Files (x86)\\Unreal Tournament";
constexpr const char* kMachineFolder = "C:\\Program Files (x86)\\Ostvane";
constexpr const char* kUserFolder = "C:\\Users\\player\\AppData\\Local\\Programs\\Ostvane";
constexpr const char* kUninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

class ElevationTest : public WizardTest {
 protected:
  ElevationTest() {
    sys.fileSystem.AddFile("C:\\Setup\\OstvaneDemo.umod", testsupport::DemoPackage());
    InstallGame(kProtected);
    sys.privileges.Protect("C:\\Program Files (x86)");
  }
  int Run(const std::string& commandLine) {
    cli::CommandLine line = cli::ParseCommandLine(cli::SplitArguments(commandLine), "C:\\Start");
    EXPECT_EQ(line.error, "") << commandLine;
    return line.remove ? cli::RunRemoval(line, sys.services) : cli::RunSilent(line, sys.services);
  }
  bool Installed() const {
    return sys.fileSystem.FileExists(std::string(kProtected) + "\\System\\OstvaneDemo.u");
  }
  bool Entry(RootKey root) const {
    return sys.registry.HasKey(root, kUninstall + integration::InstalledKey(kProtected));
  }
};

}  // namespace

TEST_F(ElevationTest, TheFormFollowsTheGamesFolderAndOnlyAnUnelevatedRunOfTheMachinesAsks) {
  sys.fileSystem.AddFolder("C:\\Games\\UT\\System");
  sys.fileSystem.AddFolder("C:\\Games\\Locked\\System");
  sys.privileges.Protect("C:\\Games\\Locked\\System");  // the root alone is not enough
  struct Case {
    const char* folder;
    bool elevated;
    std::optional<unsigned long> failure;
    InstallForm form;
    bool asks;
  } cases[] = {
      {"C:\\Games\\UT", false, std::nullopt, InstallForm::PerUser, false},
      {"C:\\Games\\UT", true, std::nullopt, InstallForm::PerUser, false},
      {kProtected, false, std::nullopt, InstallForm::MachineWide, true},
      {kProtected, true, std::nullopt, InstallForm::MachineWide, false},
      {"C:\\Games\\Locked", false, std::nullopt, InstallForm::MachineWide, true},
      // Rights that cannot be told: the player's own run tries, an elevated
      // one writes nothing of the player's.
      {"C:\\Games\\UT", false, 5ul, InstallForm::PerUser, false},
      {"C:\\Games\\UT", true, 5ul, InstallForm::MachineWide, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + (c.elevated ? " elevated" : "") +
                 (c.failure ? " unknown" : ""));
    sys.privileges.elevated = c.elevated;
    sys.privileges.failure = c.failure;
    integration::InstallMode mode =
        integration::DecideInstallMode(sys.privileges, sys.fileSystem, c.folder, sys.log);
    EXPECT_EQ(mode.form, c.form);
    EXPECT_EQ(mode.needsElevation, c.asks);
  }
}

TEST_F(ElevationTest, AnUnattendedRunIntoAProtectedGameUnelevatedWritesNothing) {
  EXPECT_EQ(Run(std::string("/silent /dir=\"") + kProtected + "\""), cli::kNeedsAdministrator);
  EXPECT_TRUE(sys.shell.links.empty());
  EXPECT_TRUE(sys.registry.writes.empty());
  EXPECT_FALSE(Installed());
  EXPECT_TRUE(sys.shell.elevated.empty());
  EXPECT_TRUE(sys.log.Contains("Only an administrator may change the game's folder"));
  // Shortcuts alone change nothing in the game: no administrator needed.
  EXPECT_EQ(Run(std::string("/silent /tasks=desktop /dir=\"") + kProtected + "\""), cli::kDone);
  EXPECT_EQ(sys.shell.links.size(), 1u);
}

TEST_F(ElevationTest,
       TheMachinesFormKeepsItsUninstallerRecordAndEntryWhereOnlyAdministratorsWrite) {
  sys.privileges.elevated = true;  // "Run as administrator"
  ASSERT_EQ(Run(std::string("/silent /dir=\"") + kProtected + "\""), cli::kDone);
  EXPECT_TRUE(Installed());
  EXPECT_TRUE(Entry(RootKey::LocalMachine));
  EXPECT_FALSE(Entry(RootKey::CurrentUser));
  EXPECT_TRUE(sys.fileSystem.FileExists(std::string(kMachineFolder) + "\\InstallOstvane.exe"));
  EXPECT_NE(sys.fileSystem.Content(std::string(kMachineFolder) + "\\Installed.ini")
                .find("Game=" + std::string(kProtected)),
            std::string::npos);
  EXPECT_TRUE(sys.fileSystem.FilesBelow(kUserFolder).empty());
  const fakes::Value* removal = sys.registry.Get(
      RootKey::LocalMachine, kUninstall + integration::InstalledKey(kProtected), "UninstallString");
  ASSERT_NE(removal, nullptr);
  EXPECT_EQ(removal->data.find(std::string("\"") + kMachineFolder + "\\InstallOstvane.exe\""), 0u)
      << removal->data;
}

TEST_F(ElevationTest, TheElevatedPartChangesTheGameAloneAndPostsItsProgress) {
  sys.privileges.elevated = true;
  ASSERT_EQ(Run(std::string("/silent /forwindow=4242 /dir=\"") + kProtected + "\""), cli::kDone);
  EXPECT_TRUE(Installed());
  // Nothing of the player's own: no shortcut, no association, no HKCU entry.
  EXPECT_TRUE(sys.shell.links.empty());
  EXPECT_EQ(sys.registry.Get(RootKey::ClassesRoot, ".usa", ""), nullptr);
  EXPECT_FALSE(Entry(RootKey::CurrentUser));
  EXPECT_TRUE(Entry(RootKey::LocalMachine));
  ASSERT_FALSE(sys.shell.progressPosted.empty());
  EXPECT_EQ(sys.shell.progressPosted.front().first, "4242");
  EXPECT_EQ(sys.shell.progressPosted.back().second, 100);
  for (std::size_t i = 1; i < sys.shell.progressPosted.size(); ++i)
    EXPECT_LT(sys.shell.progressPosted[i - 1].second, sys.shell.progressPosted[i].second);
}

TEST_F(ElevationTest, AnElevatedRemovalReadsOnlyTheMachinesRecordAndStartsNothingFromTemp) {
  sys.privileges.elevated = true;
  ASSERT_EQ(Run(std::string("/silent /dir=\"") + kProtected + "\""), cli::kDone);
  // A per-user record of the same game, as any of the player's programs can
  // write it: an elevated run neither acts on it nor rewrites it.
  std::string machineRecord =
      sys.fileSystem.Content(std::string(kMachineFolder) + "\\Installed.ini");
  sys.fileSystem.AddFile(std::string(kUserFolder) + "\\Installed.ini", machineRecord);
  // The uninstaller itself runs the removal, as the list starts it.
  sys.fileSystem.SetProgramFolder(std::string(kMachineFolder) + "\\");
  sys.fileSystem.AddFile(std::string(kMachineFolder) + "\\OstvaneDemo.umod",
                         testsupport::DemoPackage());
  sys.shell.opened.clear();
  EXPECT_EQ(Run(std::string("/remove /silent /dir=\"") + kProtected + "\""), cli::kDone);
  EXPECT_FALSE(Installed());
  EXPECT_FALSE(Entry(RootKey::LocalMachine));
  EXPECT_EQ(sys.fileSystem.Content(std::string(kUserFolder) + "\\Installed.ini"), machineRecord);
  // Its own file goes at the next restart; no copy is started from %TEMP%.
  EXPECT_TRUE(sys.shell.opened.empty());
  EXPECT_EQ(sys.fileSystem.deletedAtRestart,
            (std::vector<std::string>{std::string(kMachineFolder) + "\\InstallOstvane.exe",
                                      kMachineFolder}));
}

TEST_F(ElevationTest, ARemovalOfTheMachinesFormAsksForTheGamesPartThenTakesThePlayersOwn) {
  sys.privileges.elevated = true;
  ASSERT_EQ(Run(std::string("/silent /dir=\"") + kProtected + "\""), cli::kDone);
  const char* desktopLink = "C:\\Users\\player\\Desktop\\Ostvane.lnk";
  ASSERT_TRUE(sys.fileSystem.FileExists(desktopLink));
  sys.privileges.elevated = false;  // started from the list, as the player
  // Declined: nothing at all is taken.
  sys.shell.elevatedResult = {platform::ShellResult::Status::Failed,
                              "The operation was canceled by the user."};
  sys.dialogs.answers.push_back(platform::BoxAnswer::Yes);
  EXPECT_EQ(Run(std::string("/remove /dir=\"") + kProtected + "\""), cli::kNeedsAdministrator);
  ASSERT_EQ(sys.shell.elevated.size(), 1u);
  EXPECT_EQ(sys.shell.elevated[0].parameters,
            std::string("/remove /silent /forwindow=0 /dir=\"") + kProtected + "\"");
  EXPECT_TRUE(sys.fileSystem.FileExists(desktopLink));
  EXPECT_TRUE(Installed());
  EXPECT_NE(sys.BoxTexts().back().find("The operation was canceled by the user."),
            std::string::npos);
  // Given: the elevated part ends well, then the shortcuts go here.
  sys.shell.elevatedResult = {};
  sys.shell.elevatedRun = [](const std::string&) { return int{cli::kDone}; };
  sys.dialogs.answers.push_back(platform::BoxAnswer::Yes);
  EXPECT_EQ(Run(std::string("/remove /dir=\"") + kProtected + "\""), cli::kDone);
  EXPECT_EQ(sys.shell.elevated.size(), 2u);
  EXPECT_FALSE(sys.fileSystem.FileExists(desktopLink));
  // The quiet form cannot ask: it says why, and removes nothing.
  EXPECT_EQ(Run(std::string("/remove /silent /dir=\"") + kProtected + "\""),
            cli::kNeedsAdministrator);
  EXPECT_EQ(sys.shell.elevated.size(), 2u);
}

TEST_F(ElevationTest, AnElevatedRunWritesNoUninstallerThroughALinkThePlayerCouldHavePlanted) {
  // A game of the player's, so the per-user form, and a run started elevated.
  InstallGame("C:\\Games\\UT");
  sys.privileges.elevated = true;
  sys.fileSystem.AddFolder("C:\\Windows\\System32");
  sys.fileSystem.AddLink("C:\\Users\\player\\AppData\\Local\\Programs", "C:\\Windows\\System32");
  EXPECT_EQ(Run("/silent /dir=\"C:\\Games\\UT\""), cli::kTaskFailed);
  EXPECT_TRUE(sys.fileSystem.FileExists("C:\\Games\\UT\\System\\OstvaneDemo.u"));
  EXPECT_TRUE(sys.fileSystem.FilesBelow("C:\\Windows\\System32").empty());
  EXPECT_TRUE(sys.log.Contains("C:\\Users\\player\\AppData\\Local\\Programs"));
  // The player's own run may go where the player's own link leads.
  sys.privileges.elevated = false;
  EXPECT_EQ(Run("/silent /dir=\"C:\\Games\\UT\""), cli::kDone);
}
