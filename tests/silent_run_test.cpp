// The unattended run and the removal, on the in-memory platform.
#include "cli/silent_run.h"
#include "cli/exit_codes.h"
#include "tests/wizard_fixture.h"

namespace {

using platform::RootKey;

// Adds command-line runs to the wizard's fixture, so both ways of installing are tested on the
// same fake registry, shell and file system. The package file is put in place up front because a
// full run opens it, and a test that needs it missing removes it.
class SilentRunTest : public WizardTest {
 protected:
  SilentRunTest() { sys.fileSystem.AddFile("C:\\Setup\\OstvaneDemo.umod"); }

  // Sends a command line through the real splitter and parser, then picks removal or installation
  // as main code would see it from the parsed result. Removal receives nothing but the silent
  // flag, so a folder or task list has no effect on it. The return value is the exit code.
  int Run(const std::string& commandLine) {
    cli::CommandLine line = cli::ParseCommandLine(cli::SplitArguments(commandLine));
    EXPECT_EQ(line.error, "") << commandLine;
    return line.remove ? cli::RunRemoval(sys.services, line.silent)
                       : cli::RunSilent(line, sys.services);
  }

  // Covers the three kinds of effect an install has: links, recorded registry writes and files
  // opened through the shell. Log lines and message boxes do not count.
  bool NothingWritten() const {
    return sys.shell.links.empty() && sys.registry.writes.empty() && sys.shell.opened.empty();
  }

  std::string ClassesDefault(const std::string& key) {
    const fakes::Value* value = sys.registry.Get(RootKey::ClassesRoot, key, "");
    return value ? value->data : "<absent>";
  }

  static constexpr const char* kDesktopLink = "C:\\Users\\player\\Desktop\\Ostvane.lnk";
  static constexpr const char* kStartMenuLink =
      "C:\\Users\\player\\Start Menu\\Programs\\Ostvane\\Ostvane.lnk";
};

}  // namespace

TEST_F(SilentRunTest, WritesEverythingTheWizardWouldWithoutABox) {
  InstallGame("C:\\Games\\UT");
  RegisterGame("C:\\Games\\UT");
  // With no /tasks given, every task runs: both shortcuts, the four association values and the
  // opening of the package.
  EXPECT_EQ(Run("/silent"), cli::kDone);
  EXPECT_TRUE(sys.dialogs.shown.empty());
  ASSERT_EQ(sys.shell.links.count(kDesktopLink), 1u);
  ASSERT_EQ(sys.shell.links.count(kStartMenuLink), 1u);
  EXPECT_EQ(sys.shell.links[kDesktopLink].path, "C:\\Games\\UT\\system\\UnrealTournament.exe");
  EXPECT_EQ(sys.shell.links[kStartMenuLink].arguments, "INI=Kallomere.ini");
  EXPECT_EQ(sys.registry.writes.size(), 4u);
  ASSERT_EQ(sys.shell.opened.size(), 1u);
  EXPECT_EQ(sys.shell.opened[0].file, "C:\\Setup\\OstvaneDemo.umod");
  EXPECT_TRUE(sys.log.Contains("UnrealTournament Folder = \"C:\\Games\\UT\""));
  EXPECT_TRUE(sys.log.Contains("write shortcut \"" + std::string(kDesktopLink) + "\": done"));
  EXPECT_TRUE(sys.log.Contains("HKCR\\.usa (default) = \"UTSave\": done"));
  EXPECT_TRUE(sys.log.Contains("shell open \"C:\\Setup\\OstvaneDemo.umod\": done"));
}

TEST_F(SilentRunTest, DirAcceptsAnyFolderTheRulesAccept) {
  InstallGame("D:\\Spiele\\Unreal Tournament");
  RegisterGame("C:\\Elsewhere");  // /dir wins over the registry
  // The root, the root with a trailing backslash and two folders below it must all lead to the
  // same program path.
  for (const char* dir :
       {"D:\\Spiele\\Unreal Tournament", "D:\\Spiele\\Unreal Tournament\\",
        "D:\\Spiele\\Unreal Tournament\\System", "D:\\Spiele\\Unreal Tournament\\Maps"}) {
    SCOPED_TRACE(dir);
    // Without this, a link left by the previous folder could satisfy the checks for the next one.
    sys.shell.links.clear();
    EXPECT_EQ(Run(std::string("/silent /tasks=desktop /dir=\"") + dir + "\""), cli::kDone);
    EXPECT_EQ(sys.shell.links[kDesktopLink].path,
              "D:\\Spiele\\Unreal Tournament\\system\\UnrealTournament.exe");
    EXPECT_EQ(sys.shell.links.size(), 1u);
  }
  EXPECT_TRUE(sys.registry.writes.empty());
  EXPECT_TRUE(sys.shell.opened.empty());
}

TEST_F(SilentRunTest, RefusalsWriteNothing) {
  // A System folder alone does not make a game; with no program in it, the exit code is still
  // kGameNotFound.
  sys.fileSystem.AddFolder("C:\\Games\\Empty\\System");
  InstallGame("C:\\Games\\UT");
  // The last two rows name a valid game but ask for no shortcut. That is refused as a whole, so
  // the savegames and package tasks in them do not run either.
  struct Case {
    const char* commandLine;
    int exitCode;
  } cases[] = {
      {"/silent", cli::kGameNotFound},  // nothing registered
      {"/silent /dir=C:\\Games\\Empty", cli::kGameNotFound},
      {"/silent /dir=C:\\Nowhere", cli::kGameNotFound},
      {"/silent /dir=C:\\Games\\UT /tasks=savegames,package", cli::kNoShortcut},
      {"/silent /dir=C:\\Games\\UT /tasks=package", cli::kNoShortcut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    EXPECT_EQ(Run(c.commandLine), c.exitCode);
    EXPECT_TRUE(NothingWritten());
    EXPECT_TRUE(sys.dialogs.shown.empty());
  }
  // A registry value of the wrong type is a game not found, not a box.
  sys.registry.Set(RootKey::LocalMachine,
                   "Software\\Unreal Technology\\Installed Apps\\UnrealTournament", "Folder",
                   {fakes::ValueType::Dword, "1"}, platform::RegistryView::Wow32);
  // The setting now exists but holds a number. The type error that would be a box in the wizard
  // goes to the log here.
  EXPECT_EQ(Run("/silent"), cli::kGameNotFound);
  EXPECT_TRUE(sys.log.Contains("Invalid data type for 'Folder'"));
  EXPECT_TRUE(sys.dialogs.shown.empty());
}

TEST_F(SilentRunTest, AFailedTaskIsReportedAfterTheOthersRan) {
  InstallGame("C:\\Games\\UT");
  // Only the Desktop link fails. The Start Menu link, the association and the package still go
  // through, and the exit code reports the failure at the end.
  sys.shell.refusedSaves = {kDesktopLink};
  EXPECT_EQ(Run("/silent /dir=C:\\Games\\UT"), cli::kTaskFailed);
  EXPECT_EQ(sys.shell.links.count(kStartMenuLink), 1u);
  EXPECT_EQ(sys.registry.writes.size(), 4u);
  EXPECT_EQ(sys.shell.opened.size(), 1u);
  EXPECT_TRUE(sys.log.Contains("desktop shortcut: FAILED"));

  // Lifted so that the missing package is the one cause left for the second failure.
  sys.shell.refusedSaves.clear();
  sys.fileSystem.RemoveFile("C:\\Setup\\OstvaneDemo.umod");
  EXPECT_EQ(Run("/silent /dir=C:\\Games\\UT"), cli::kTaskFailed);
  EXPECT_TRUE(sys.log.Contains("Cant find OstvaneDemo.umod"));

  sys.shell.linkObjectMissing = true;
  // Limited to the desktop task, because the package is still missing and would fail the run by
  // itself.
  EXPECT_EQ(Run("/silent /dir=C:\\Games\\UT /tasks=desktop"), cli::kTaskFailed);
  EXPECT_TRUE(sys.log.Contains("Class not registered"));
  EXPECT_TRUE(sys.dialogs.shown.empty());
}

TEST_F(SilentRunTest, SavedGamesNeedUnrealTournament) {
  InstallGame("C:\\Games\\Unreal", false, true);
  // Asking for savegames where only Unreal.exe is installed is skipped without counting as a
  // failure, so the result is kDone with no registry writes.
  EXPECT_EQ(Run("/silent /dir=C:\\Games\\Unreal /tasks=desktop,savegames"), cli::kDone);
  EXPECT_TRUE(sys.registry.writes.empty());
  EXPECT_EQ(sys.shell.links[kDesktopLink].path, "C:\\Games\\Unreal\\system\\Unreal.exe");
}

TEST_F(SilentRunTest, RemovalTakesBackOnlyWhatIsOurs) {
  InstallGame("C:\\Games\\UT");
  ASSERT_EQ(Run("/silent /dir=C:\\Games\\UT /tasks=desktop,startmenu,savegames"), cli::kDone);
  // Another program's value under our key, and a file of the player's in our folder.
  sys.registry.Set(RootKey::ClassesRoot, "UTSave", "EditFlags", {fakes::ValueType::Dword, "0"});
  sys.fileSystem.AddFile("C:\\Users\\player\\Start Menu\\Programs\\Ostvane\\notes.txt");

  // Removal goes by what it finds at each place. The links and the values that were written go,
  // and keys left empty go with them, while UTSave survives because EditFlags is still in it, and
  // the menu folder because of notes.txt.
  EXPECT_EQ(Run("/remove /silent"), cli::kDone);
  EXPECT_FALSE(sys.fileSystem.FileExists(kDesktopLink));
  EXPECT_FALSE(sys.fileSystem.FileExists(kStartMenuLink));
  EXPECT_TRUE(sys.fileSystem.FolderExists("C:\\Users\\player\\Start Menu\\Programs\\Ostvane"));
  EXPECT_EQ(ClassesDefault("UTSave"), "<absent>");
  EXPECT_NE(sys.registry.Get(RootKey::ClassesRoot, "UTSave", "EditFlags"), nullptr);
  EXPECT_FALSE(sys.registry.HasKey(RootKey::ClassesRoot, "UTSave\\shell\\open\\command"));
  EXPECT_FALSE(sys.registry.HasKey(RootKey::ClassesRoot, "UTSave\\DefaultIcon"));
  EXPECT_FALSE(sys.registry.HasKey(RootKey::ClassesRoot, ".usa"));
  EXPECT_TRUE(sys.registry.HasKey(RootKey::ClassesRoot, "UTSave"));
  EXPECT_TRUE(sys.log.Contains("keep folder"));
  EXPECT_TRUE(sys.dialogs.shown.empty());

  // Once the folder is empty it goes too; a second removal finds nothing to do.
  sys.fileSystem.RemoveFile("C:\\Users\\player\\Start Menu\\Programs\\Ostvane\\notes.txt");
  // Puts the Start Menu link back, so the next removal deletes the link first and then finds the
  // folder empty.
  ASSERT_EQ(Run("/silent /dir=C:\\Games\\UT /tasks=startmenu"), cli::kDone);
  EXPECT_EQ(Run("/remove /silent"), cli::kDone);
  EXPECT_FALSE(sys.fileSystem.FolderExists("C:\\Users\\player\\Start Menu\\Programs\\Ostvane"));
}

TEST_F(SilentRunTest, RemovalKeepsAnotherProgramsAssociation) {
  // Ownership is judged by the value, not by the key. D:\\UT is installed nowhere in this test, so
  // an icon or command counts as ours by the form of its path, whatever the game's folder. The
  // last command differs from ours in its missing quotes, and that is enough to keep it.
  struct Row {
    const char* key;
    const char* value;
    bool ours;
  } rows[] = {
      {"UTSave", "UT Savegame File", true},
      {"UTSave", "Saved game of another game", false},
      {".usa", "UTSave", true},
      {".usa", "OtherGame.Save", false},
      {"UTSave\\DefaultIcon", "D:\\UT\\Help\\Unreal.ico", true},
      {"UTSave\\DefaultIcon", "D:\\Other\\game.ico", false},
      {"UTSave\\shell\\open\\command", "\"D:\\UT\\system\\UnrealTournament.exe\" \"%1\"", true},
      {"UTSave\\shell\\open\\command", "\"D:\\Other\\other.exe\" \"%1\"", false},
      {"UTSave\\shell\\open\\command", "D:\\UT\\system\\UnrealTournament.exe %1", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.key) + " = " + row.value);
    // A new registry for each row, since several rows use the same key and a kept value would
    // carry over. The Start Menu setting has to be put back with it.
    sys.registry = fakes::MemoryRegistry();
    SetPrograms({fakes::ValueType::String, "C:\\Users\\player\\Start Menu\\Programs"});
    sys.registry.Set(RootKey::ClassesRoot, row.key, "", {fakes::ValueType::String, row.value});
    // The same value in the per-user classes is judged the same way.
    sys.registry.Set(RootKey::CurrentUser, std::string("Software\\Classes\\") + row.key, "",
                     {fakes::ValueType::String, row.value});
    EXPECT_EQ(Run("/remove /silent"), cli::kDone);
    // The key holds nothing but the default value, so taking that value back removes the key
    // itself, and a foreign value leaves both.
    EXPECT_EQ(sys.registry.HasKey(RootKey::ClassesRoot, row.key), !row.ours);
    EXPECT_EQ(
        sys.registry.HasKey(RootKey::CurrentUser, std::string("Software\\Classes\\") + row.key),
        !row.ours);
  }
}

TEST_F(SilentRunTest, RemovalInTheWizardAsksFirstAndTells) {
  InstallGame("C:\\Games\\UT");
  ASSERT_EQ(Run("/silent /dir=C:\\Games\\UT /tasks=desktop"), cli::kDone);

  // Without /silent the removal asks first. No ends it with kCancelled after that one box, and the
  // link is untouched.
  sys.dialogs.answers = {platform::BoxAnswer::No};
  EXPECT_EQ(Run("/remove"), cli::kCancelled);
  EXPECT_TRUE(sys.fileSystem.FileExists(kDesktopLink));
  ASSERT_EQ(sys.dialogs.shown.size(), 1u);
  EXPECT_EQ(sys.dialogs.shown[0].caption, "Confirm");
  EXPECT_EQ(sys.dialogs.shown[0].buttons, platform::BoxButtons::YesNo);

  sys.dialogs.shown.clear();
  sys.dialogs.answers = {platform::BoxAnswer::Yes};
  EXPECT_EQ(Run("/remove"), cli::kDone);
  EXPECT_FALSE(sys.fileSystem.FileExists(kDesktopLink));
  // The question comes first, and the second box tells the result and names the removed link by
  // its full path.
  ASSERT_EQ(sys.dialogs.shown.size(), 2u);
  EXPECT_NE(sys.dialogs.shown[1].text.find(kDesktopLink), std::string::npos);
}
