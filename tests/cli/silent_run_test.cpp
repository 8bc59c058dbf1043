// The unattended run and the removal, on the in-memory platform.
#include "cli/silent_run.h"
#include "cli/exit_codes.h"
#include "testing/support/pe_writer.h"
#include "tests/base/spoken_in.h"
#include "tests/wizard/wizard_test_fixture.h"

namespace {

using platform::RootKey;

// Drives whole command lines through the parser and the run, then reads the results from the
// in-memory file system, registry, shell, dialogs and log. That state lasts for a whole test, so
// loops over cases clear what the previous case left wherever a check depends on it.
class SilentRunTest : public WizardTest {
 protected:
  SilentRunTest() {
    // In place before each test, because a run that includes the package task fails without it.
    sys.fileSystem.AddFile("C:\\Setup\\OstvaneDemo.umod", testsupport::DemoPackage());
  }

  // The line goes through the real parser, and a parse error fails the test. The parsed remove
  // flag then picks the removal or the unattended run, and the exit code comes back to the caller.
  int Run(const std::string& commandLine) {
    cli::CommandLine line = cli::ParseCommandLine(cli::SplitArguments(commandLine), "C:\\Start");
    EXPECT_EQ(line.error, "") << commandLine;
    return line.remove ? cli::RunRemoval(line, sys.services) : cli::RunSilent(line, sys.services);
  }

  // Covers shortcuts, registry writes and files opened through the shell, from the start of the
  // test up to now. It does not look at files in the game's folder; a test that cares about those
  // has to check them itself.
  bool NothingWritten() const {
    return sys.shell.links.empty() && sys.registry.writes.empty() && sys.shell.opened.empty();
  }

  // Reads a key's default value. The marker keeps a missing value apart from one that is present
  // but empty.
  std::string ClassesDefault(const std::string& key) {
    const fakes::Value* value = sys.registry.Get(RootKey::ClassesRoot, key, "");
    return value ? value->data : "<absent>";
  }

  static constexpr const char* kDesktopLink = "C:\\Users\\player\\Desktop\\Ostvane.lnk";
  static constexpr const char* kStartMenuLink =
      "C:\\Users\\player\\Start Menu\\Programs\\Ostvane\\Ostvane.lnk";
};

}  // namespace

// The plain case with every task: the game is found through the registry, no box appears, and both
// shortcuts, the saved games' association and the package are dealt with.
TEST_F(SilentRunTest, WritesEverythingTheWizardWouldWithoutABox) {
  InstallGame("C:\\Games\\UT");
  RegisterGame("C:\\Games\\UT");
  EXPECT_EQ(Run("/silent"), cli::kDone);
  EXPECT_TRUE(sys.dialogs.shown.empty());
  ASSERT_EQ(sys.shell.links.count(kDesktopLink), 1u);
  ASSERT_EQ(sys.shell.links.count(kStartMenuLink), 1u);
  EXPECT_EQ(sys.shell.links[kDesktopLink].target, "C:\\Games\\UT\\system\\UnrealTournament.exe");
  EXPECT_EQ(sys.shell.links[kStartMenuLink].arguments, "INI=Kallomere.ini");
  // One write for each default value of the association: .usa, UTSave, its DefaultIcon and its
  // open command.
  EXPECT_EQ(sys.registry.writes.size(), 4u);
  // The game is registered, so the package is handed to the shell to open instead of being
  // installed directly.
  ASSERT_EQ(sys.shell.opened.size(), 1u);
  EXPECT_EQ(sys.shell.opened[0].file, "C:\\Setup\\OstvaneDemo.umod");
  EXPECT_TRUE(sys.log.Contains("UnrealTournament Folder = \"C:\\Games\\UT\""));
  EXPECT_TRUE(sys.log.Contains("write shortcut \"" + std::string(kDesktopLink) + "\": done"));
  EXPECT_TRUE(sys.log.Contains("HKCR\\.usa (default) = \"UTSave\": done"));
  EXPECT_TRUE(sys.log.Contains("shell open \"C:\\Setup\\OstvaneDemo.umod\": done"));
}

// The game's root, the root with a trailing backslash, and two folders inside it must all lead to
// the same program.
TEST_F(SilentRunTest, DirAcceptsAnyFolderTheRulesAccept) {
  InstallGame("D:\\Spiele\\Unreal Tournament");
  RegisterGame("C:\\Elsewhere");  // /dir wins over the registry
  for (const char* dir :
       {"D:\\Spiele\\Unreal Tournament", "D:\\Spiele\\Unreal Tournament\\",
        "D:\\Spiele\\Unreal Tournament\\System", "D:\\Spiele\\Unreal Tournament\\Maps"}) {
    SCOPED_TRACE(dir);
    // Without this, the link of an earlier spelling would still be there and could hide a run that
    // wrote none.
    sys.shell.links.clear();
    EXPECT_EQ(Run(std::string("/silent /tasks=desktop /dir=\"") + dir + "\""), cli::kDone);
    // For a missing link, operator[] adds an empty entry, so it is the target, not the count
    // below, that shows a shortcut was not written.
    EXPECT_EQ(sys.shell.links[kDesktopLink].target,
              "D:\\Spiele\\Unreal Tournament\\system\\UnrealTournament.exe");
    EXPECT_EQ(sys.shell.links.size(), 1u);
  }
  // With desktop as the sole task, neither the association nor the package may be touched.
  EXPECT_TRUE(sys.registry.writes.empty());
  EXPECT_TRUE(sys.shell.opened.empty());
}

TEST_F(SilentRunTest, RefusalsWriteNothing) {
  // A System folder with no game program in it must not pass for a game.
  sys.fileSystem.AddFolder("C:\\Games\\Empty\\System");
  InstallGame("C:\\Games\\UT");
  // Two kinds of refusal: no game at the folder given or registered, and a task list without a
  // shortcut task. The second is refused even though C:\Games\UT holds a game.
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
    // Nothing is cleared between the cases, so this also holds for all the cases before the
    // current one.
    EXPECT_TRUE(NothingWritten());
    EXPECT_TRUE(sys.dialogs.shown.empty());
  }
  // A registry value of the wrong type is a game not found, not a box.
  sys.registry.Set(RootKey::LocalMachine,
                   "Software\\Unreal Technology\\Installed Apps\\UnrealTournament", "Folder",
                   {fakes::ValueType::Dword, "1"}, platform::RegistryView::Wow32);
  // The game in C:\Games\UT does not help here: without /dir the run depends on what is
  // registered, and that value cannot be read as a folder.
  EXPECT_EQ(Run("/silent"), cli::kGameNotFound);
  EXPECT_TRUE(sys.log.Contains("Invalid data type for 'Folder'"));
  EXPECT_TRUE(sys.dialogs.shown.empty());
}

// Three failures in turn, each ending in kTaskFailed: a shortcut that cannot be saved, a missing
// package, and a shell that cannot create links at all.
TEST_F(SilentRunTest, AFailedTaskIsReportedAfterTheOthersRan) {
  InstallGame("C:\\Games\\UT");
  RegisterGame("C:\\Games\\UT");  // the game's installer finds it: the written road
  // Refuses this one file, so the Start Menu shortcut, the association and the package show that
  // the run went on after the failure.
  sys.shell.refusedSaves = {kDesktopLink};
  EXPECT_EQ(Run("/silent /dir=C:\\Games\\UT"), cli::kTaskFailed);
  EXPECT_EQ(sys.shell.links.count(kStartMenuLink), 1u);
  EXPECT_EQ(sys.registry.writes.size(), 4u);
  EXPECT_EQ(sys.shell.opened.size(), 1u);
  EXPECT_TRUE(sys.log.Contains("desktop shortcut: FAILED"));

  // Lifts the first failure, so that the missing package alone accounts for the next exit code.
  sys.shell.refusedSaves.clear();
  sys.fileSystem.RemoveFile("C:\\Setup\\OstvaneDemo.umod");
  EXPECT_EQ(Run("/silent /dir=C:\\Games\\UT"), cli::kTaskFailed);
  EXPECT_TRUE(sys.log.Contains("Cant find OstvaneDemo.umod"));

  sys.shell.linkObjectMissing = true;
  // The package is still missing from the step before; asking for the desktop shortcut alone keeps
  // it out of this result.
  EXPECT_EQ(Run("/silent /dir=C:\\Games\\UT /tasks=desktop"), cli::kTaskFailed);
  EXPECT_TRUE(sys.log.Contains("Class not registered"));
  EXPECT_TRUE(sys.dialogs.shown.empty());
}

// In a folder holding Unreal, the savegames task is passed over without counting as a failure: the
// run ends in kDone, writes no registry value, and points the shortcut at Unreal.exe.
TEST_F(SilentRunTest, SavedGamesNeedUnrealTournament) {
  InstallGame("C:\\Games\\Unreal", false, true);
  EXPECT_EQ(Run("/silent /dir=C:\\Games\\Unreal /tasks=desktop,savegames"), cli::kDone);
  EXPECT_TRUE(sys.registry.writes.empty());
  EXPECT_EQ(sys.shell.links[kDesktopLink].target, "C:\\Games\\Unreal\\system\\Unreal.exe");
}

// Removal works value by value and file by file. A key or folder goes once nothing is left in it,
// so whatever somebody else put there keeps its container alive.
TEST_F(SilentRunTest, RemovalTakesBackOnlyWhatIsOurs) {
  InstallGame("C:\\Games\\UT");
  // The package is left out, so this removal concerns the shortcuts and the association alone.
  ASSERT_EQ(Run("/silent /dir=C:\\Games\\UT /tasks=desktop,startmenu,savegames"), cli::kDone);
  // Another program's value under our key, and a file of the player's in our folder.
  sys.registry.Set(RootKey::ClassesRoot, "UTSave", "EditFlags", {fakes::ValueType::Dword, "0"});
  sys.fileSystem.AddFile("C:\\Users\\player\\Start Menu\\Programs\\Ostvane\\notes.txt");

  EXPECT_EQ(Run("/remove /silent"), cli::kDone);
  EXPECT_FALSE(sys.fileSystem.FileExists(kDesktopLink));
  EXPECT_FALSE(sys.fileSystem.FileExists(kStartMenuLink));
  EXPECT_TRUE(sys.fileSystem.FolderExists("C:\\Users\\player\\Start Menu\\Programs\\Ostvane"));
  // The default value is gone while EditFlags keeps the UTSave key itself; the subkeys below it
  // and .usa held nothing else, so they go entirely.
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
  // Writes the Start Menu shortcut again, so that the folder, now without the player's file, has
  // something to be removed with.
  ASSERT_EQ(Run("/silent /dir=C:\\Games\\UT /tasks=startmenu"), cli::kDone);
  EXPECT_EQ(Run("/remove /silent"), cli::kDone);
  EXPECT_FALSE(sys.fileSystem.FolderExists("C:\\Users\\player\\Start Menu\\Programs\\Ostvane"));
}

// The association is judged as one unit: if the open command or the type named by .usa is not
// ours, all the values stay, even those that match. A .usa that is absent does not count against
// it.
TEST_F(SilentRunTest, RemovalTakesTheAssociationOnlyAsAWhole) {
  // The quotes around the program matter: the same command without them is taken for another
  // program's.
  const char* kOurCommand = "\"D:\\UT\\system\\UnrealTournament.exe\" \"%1\"";
  struct Case {
    const char* name;
    const char* extension;  // nullptr: absent
    const char* description;
    const char* icon;
    const char* command;
    bool removed;  // all of ours go; otherwise all four stay
  } cases[] = {
      {"ours", "UTSave", "UT Savegame File", "D:\\UT\\Help\\Unreal.ico", kOurCommand, true},
      {"ours, .usa never written", nullptr, "UT Savegame File", "D:\\UT\\Help\\Unreal.ico",
       kOurCommand, true},
      {"another program's unquoted command", "UTSave", "UT Savegame File",
       "D:\\UT\\Help\\Unreal.ico", "D:\\UT\\system\\UnrealTournament.exe \"%1\"", false},
      {"another program's command", "UTSave", "UT Savegame File", "D:\\UT\\Help\\Unreal.ico",
       "\"D:\\Other\\other.exe\" \"%1\"", false},
      {".usa names another type", "OtherGame.Save", "UT Savegame File", "D:\\UT\\Help\\Unreal.ico",
       kOurCommand, false},
  };
  // The order must match that of the values array below, since both are read with the same index.
  const char* keys[] = {".usa", "UTSave", "UTSave\\DefaultIcon", "UTSave\\shell\\open\\command"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh registry drops what the last case kept. It also drops the Start Menu folder setting,
    // which is why SetPrograms has to follow each time.
    sys.registry = fakes::MemoryRegistry();
    SetPrograms({fakes::ValueType::String, "C:\\Users\\player\\Start Menu\\Programs"});
    const char* values[] = {c.extension, c.description, c.icon, c.command};
    // The same association in the per-user classes is judged the same way.
    for (const std::string prefix : {"", "Software\\Classes\\"}) {
      RootKey root = prefix.empty() ? RootKey::ClassesRoot : RootKey::CurrentUser;
      for (int i = 0; i < 4; ++i)
        if (values[i])
          sys.registry.Set(root, prefix + keys[i], "", {fakes::ValueType::String, values[i]});
    }
    EXPECT_EQ(Run("/remove /silent"), cli::kDone);
    for (const std::string prefix : {"", "Software\\Classes\\"}) {
      RootKey root = prefix.empty() ? RootKey::ClassesRoot : RootKey::CurrentUser;
      for (int i = 0; i < 4; ++i) {
        // A value that was not written says nothing about what the removal kept.
        if (!values[i]) continue;
        EXPECT_EQ(sys.registry.HasKey(root, prefix + keys[i]), !c.removed) << prefix + keys[i];
      }
    }
    // This loop does not clear the log, so the cases in which everything goes must stand ahead of
    // those that keep something; the line logged for a kept one would otherwise still be found.
    EXPECT_EQ(sys.log.Contains("not this program's"), !c.removed);
  }

  // Ours as a whole, but with another icon: the icon stays, and its key.
  sys.registry = fakes::MemoryRegistry();
  SetPrograms({fakes::ValueType::String, "C:\\Users\\player\\Start Menu\\Programs"});
  // A different icon does not make the association another's: the type, description and command
  // still match. Those three are removed, and the icon value is left alone.
  const char* ours[] = {"UTSave", "UT Savegame File", "D:\\Other\\game.ico", kOurCommand};
  for (int i = 0; i < 4; ++i)
    sys.registry.Set(RootKey::ClassesRoot, keys[i], "", {fakes::ValueType::String, ours[i]});
  EXPECT_EQ(Run("/remove /silent"), cli::kDone);
  EXPECT_EQ(ClassesDefault("UTSave\\DefaultIcon"), "D:\\Other\\game.ico");
  EXPECT_EQ(ClassesDefault(".usa"), "<absent>");
  EXPECT_EQ(ClassesDefault("UTSave\\shell\\open\\command"), "<absent>");
}

// A shortcut is ours when it starts UnrealTournament.exe or Unreal.exe in a game's System folder
// with INI=Kallomere.ini. The right program with other arguments, or the right arguments with
// another program, is not enough.
TEST_F(SilentRunTest, RemovalKeepsShortcutsThatDoNotStartTheGameWithTheModsSettings) {
  struct Case {
    const char* name;
    const char* target;  // nullptr: a file that is no shortcut
    const char* arguments;
    bool ours;
  } cases[] = {
      {"ours", "C:\\Games\\UT\\System\\UnrealTournament.exe", "INI=Kallomere.ini", true},
      {"ours, for Unreal", "D:\\Unreal\\system\\Unreal.exe", "INI=Kallomere.ini", true},
      {"the player's own, no arguments", "C:\\Games\\UT\\System\\UnrealTournament.exe", "", false},
      {"the player's own, other settings", "C:\\Games\\UT\\System\\UnrealTournament.exe",
       "INI=Mine.ini", false},
      {"another installer's", "C:\\Program Files\\Ostvane\\Ostvane.exe", "INI=Kallomere.ini",
       false},
      {"not a shortcut", nullptr, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sys.shell.links.clear();
    // The log is searched below for a "keep" line, and one from an earlier case would count as a
    // match.
    sys.log.lines.clear();
    for (const char* file : {kDesktopLink, kStartMenuLink}) {
      sys.fileSystem.AddFile(file);
      // The file system holds the file and the shell what it links to. With no target there is
      // just the file, which makes it something that is no shortcut.
      if (c.target) sys.shell.links[file] = {c.target, "", c.arguments};
    }
    sys.dialogs.answers = {platform::BoxAnswer::Yes};
    sys.dialogs.shown.clear();
    // Keeping a shortcut that is not ours is no failure, so the exit code is the same for all
    // cases.
    EXPECT_EQ(Run("/remove"), cli::kDone);
    EXPECT_EQ(sys.fileSystem.FileExists(kDesktopLink), !c.ours);
    EXPECT_EQ(sys.fileSystem.FileExists(kStartMenuLink), !c.ours);
    // The first box is the question, the second the report; checks on the outcome read the second.
    ASSERT_EQ(sys.dialogs.shown.size(), 2u);
    EXPECT_EQ(sys.dialogs.shown[1].text.find("Kept") != std::string::npos, !c.ours)
        << sys.dialogs.shown[1].text;
    EXPECT_EQ(sys.log.Contains("keep \"" + std::string(kDesktopLink)), !c.ours);
  }
}

TEST_F(SilentRunTest, RemovalReportsWhatItMayNotRemove) {
  InstallGame("C:\\Games\\UT");
  ASSERT_EQ(Run("/silent /dir=C:\\Games\\UT /tasks=desktop,savegames"), cli::kDone);
  // A standard account: the machine-wide classes may be read, not changed.
  sys.registry.DenyAccess(RootKey::ClassesRoot, "");
  sys.dialogs.answers = {platform::BoxAnswer::Yes};
  // The denied registry part decides the exit code, yet the desktop shortcut below is still
  // removed.
  EXPECT_EQ(Run("/remove"), cli::kTaskFailed);
  EXPECT_EQ(ClassesDefault(".usa"), "UTSave");
  EXPECT_FALSE(sys.fileSystem.FileExists(kDesktopLink));
  ASSERT_EQ(sys.dialogs.shown.size(), 2u);
  EXPECT_EQ(sys.dialogs.shown[1].caption, "Error");
  // The heading and the first key are matched together, so the key must stand directly under it.
  EXPECT_NE(sys.dialogs.shown[1].text.find("Could not remove:\r\nHKCR\\"), std::string::npos)
      << sys.dialogs.shown[1].text;
  EXPECT_NE(sys.dialogs.shown[1].text.find("Access is denied"), std::string::npos);
  EXPECT_TRUE(sys.log.Contains("remove HKCR\\.usa (default) = \"UTSave\": failed"));
}

TEST_F(SilentRunTest, RemovalRunsEachPartWhateverAnotherMeets) {
  InstallGame("C:\\Games\\UT");
  ASSERT_EQ(Run("/silent /dir=C:\\Games\\UT /tasks=desktop,savegames"), cli::kDone);
  // The Start Menu setting is of the wrong type: that part fails, alone.
  SetPrograms({fakes::ValueType::Dword, "1"});
  sys.dialogs.answers = {platform::BoxAnswer::Yes};
  EXPECT_EQ(Run("/remove"), cli::kTaskFailed);
  EXPECT_FALSE(sys.fileSystem.FileExists(kDesktopLink));
  EXPECT_EQ(ClassesDefault(".usa"), "<absent>");
  ASSERT_EQ(sys.dialogs.shown.size(), 2u);
  const std::string& text = sys.dialogs.shown[1].text;
  // Even a removal that failed in part opens its report with what it did remove.
  EXPECT_EQ(text.rfind("Removed:", 0), 0u) << text;
  EXPECT_NE(text.find(kDesktopLink), std::string::npos);
  EXPECT_NE(text.find("Start Menu shortcut: Invalid data type for 'Programs'"), std::string::npos)
      << text;
}

TEST_F(SilentRunTest, RemovalReportsInThePlayersLanguageAndLogsInEnglish) {
  using base::Language;
  using base::TextId;
  InstallGame("C:\\Games\\UT");
  ASSERT_EQ(Run("/silent /dir=C:\\Games\\UT /tasks=desktop,savegames"), cli::kDone);
  SetPrograms({fakes::ValueType::Dword, "1"});
  sys.dialogs.answers = {platform::BoxAnswer::Yes};
  {
    // The inner block ends this object's life right after the run. The expected texts below name
    // Russian themselves, so they do not rest on the language in force by then.
    SpokenIn russian(Language::Russian);
    EXPECT_EQ(Run("/remove /lang=ru"), cli::kTaskFailed);
  }
  ASSERT_EQ(sys.dialogs.shown.size(), 2u);
  const std::string& text = sys.dialogs.shown[1].text;
  // Builds an expected text from the same table the program uses, so a reworded translation does
  // not break the test.
  auto ru = [](TextId id, std::initializer_list<std::string_view> args = {}) {
    return base::Format(base::Text(id, Language::Russian), args);
  };
  EXPECT_EQ(text.rfind(ru(TextId::RemovedHeading), 0), 0u) << text;
  // Put together from the inside out: the reason names the setting, ReasonOf joins it to the name
  // of the part that failed, and the result stands on the line under the heading.
  EXPECT_NE(text.find(ru(TextId::CouldNotRemoveHeading) + "\r\n" +
                      ru(TextId::ReasonOf, {ru(TextId::StartMenuShortcutPart),
                                            ru(TextId::InvalidDataType, {"Programs"})})),
            std::string::npos)
      << text;
  // The same failure, logged in English although the box was in Russian.
  EXPECT_TRUE(sys.log.Contains("Start Menu shortcut: Invalid data type for 'Programs'"));
}

TEST_F(SilentRunTest, RemovalInTheWizardAsksFirstAndTells) {
  InstallGame("C:\\Games\\UT");
  ASSERT_EQ(Run("/silent /dir=C:\\Games\\UT /tasks=desktop"), cli::kDone);

  // Declining ends the run after a single box, with the shortcut untouched and kCancelled as the
  // exit code.
  sys.dialogs.answers = {platform::BoxAnswer::No};
  EXPECT_EQ(Run("/remove"), cli::kCancelled);
  EXPECT_TRUE(sys.fileSystem.FileExists(kDesktopLink));
  ASSERT_EQ(sys.dialogs.shown.size(), 1u);
  EXPECT_EQ(sys.dialogs.shown[0].caption, "Confirm");
  EXPECT_EQ(sys.dialogs.shown[0].buttons, platform::BoxButtons::YesNo);

  // Drops the box from the declined run, so that index 1 below is the report and not the second
  // question.
  sys.dialogs.shown.clear();
  sys.dialogs.answers = {platform::BoxAnswer::Yes};
  EXPECT_EQ(Run("/remove"), cli::kDone);
  EXPECT_FALSE(sys.fileSystem.FileExists(kDesktopLink));
  ASSERT_EQ(sys.dialogs.shown.size(), 2u);
  EXPECT_NE(sys.dialogs.shown[1].text.find(kDesktopLink), std::string::npos);
}

// With /dir, the removal takes what starts that game and keeps what starts another, naming the
// other program in its report. Keeping it still ends in kDone.
TEST_F(SilentRunTest, RemovalFromOneGameKeepsWhatStartsAnother) {
  InstallGame("C:\\Games\\UT");
  InstallGame("D:\\Other UT");
  struct Case {
    const char* name;
    const char* program;  // what the shortcuts and the saved games' command start
    const char* dir;      // the game removed from
    bool taken;
  } cases[] = {
      {"they start another game", "C:\\Games\\UT\\system\\UnrealTournament.exe", "D:\\Other UT",
       false},
      {"they start another game in a folder of a longer name",
       "D:\\Other UT 2\\System\\UnrealTournament.exe", "D:\\Other UT", false},
      {"they start this game", "D:\\Other UT\\system\\UnrealTournament.exe", "D:\\Other UT", true},
      {"they start this game, spelled otherwise", "d:\\OTHER UT\\.\\SYSTEM\\UnrealTournament.exe",
       "D:\\Other UT\\System", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sys.registry = fakes::MemoryRegistry();
    SetPrograms({fakes::ValueType::String, "C:\\Users\\player\\Start Menu\\Programs"});
    sys.shell.links.clear();
    for (const char* file : {kDesktopLink, kStartMenuLink}) {
      sys.fileSystem.AddFile(file);
      // The arguments are ours in every case, so the program's folder alone decides.
      sys.shell.links[file] = {c.program, "", "INI=Kallomere.ini"};
    }
    const std::string command = std::string("\"") + c.program + "\" \"%1\"";
    for (const std::string prefix : {"", "Software\\Classes\\"}) {
      RootKey root = prefix.empty() ? RootKey::ClassesRoot : RootKey::CurrentUser;
      // Neither description nor icon is written here: .usa and the command are enough for the
      // association to be recognised.
      sys.registry.Set(root, prefix + ".usa", "", {fakes::ValueType::String, "UTSave"});
      sys.registry.Set(root, prefix + "UTSave\\shell\\open\\command", "",
                       {fakes::ValueType::String, command});
    }
    sys.dialogs.shown.clear();
    sys.dialogs.answers = {platform::BoxAnswer::Yes};
    EXPECT_EQ(Run(std::string("/remove /dir=\"") + c.dir + "\""), cli::kDone);
    EXPECT_EQ(sys.fileSystem.FileExists(kDesktopLink), !c.taken);
    EXPECT_EQ(sys.fileSystem.FileExists(kStartMenuLink), !c.taken);
    EXPECT_EQ(ClassesDefault("UTSave\\shell\\open\\command"), c.taken ? "<absent>" : command);
    const fakes::Value* own = sys.registry.Get(RootKey::CurrentUser, "Software\\Classes\\.usa", "");
    EXPECT_EQ(own == nullptr, c.taken);
    ASSERT_EQ(sys.dialogs.shown.size(), 2u);
    const std::string& text = sys.dialogs.shown[1].text;
    // Finds the heading, the shortcut and the program as one piece, so this shortcut must be the
    // first one listed.
    EXPECT_EQ(text.find("Kept, they start another game:\r\n" + std::string(kDesktopLink) + ": " +
                        c.program) != std::string::npos,
              !c.taken)
        << text;
    // The two keys of the player's own classes share one line, followed by the program they start.
    EXPECT_EQ(text.find("HKCU\\Software\\Classes\\.usa, HKCU\\Software\\Classes\\UTSave: " +
                        std::string(c.program)) != std::string::npos,
              !c.taken)
        << text;
  }
}

// The Steam copy is set up first, yet the GOG copy is number 1 and gets the shortcut: the order
// comes from the search, not from this set-up. No box asks which copy to take.
TEST_F(SilentRunTest, WithSeveralCopiesTheFirstIsTakenAndAllAreLogged) {
  SteamGame();
  GogGame("C:\\GOG Games\\UT");
  EXPECT_EQ(Run("/silent /tasks=desktop"), cli::kDone);
  EXPECT_EQ(sys.shell.links[kDesktopLink].target,
            "C:\\GOG Games\\UT\\system\\UnrealTournament.exe");
  EXPECT_TRUE(sys.log.Contains("copy 1 of 2: \"C:\\GOG Games\\UT\" (GOG)"));
  EXPECT_TRUE(sys.log.Contains(std::string("copy 2 of 2: \"") + kSteamCopy + "\" (Steam)"));
  EXPECT_TRUE(sys.log.Contains("several copies found: the first is taken"));
}

TEST_F(SilentRunTest, AGameTooOldForThePackageIsRefusedWithNothingWritten) {
  // Replaces the fixture's package with one that asks for version 436.
  sys.fileSystem.AddFile("C:\\Setup\\OstvaneDemo.umod", testsupport::DemoPackageRequiring("436"));
  const std::string v400 =
      "[Setup]\r\nGroup=UnrealTournament\r\n[UnrealTournament]\r\nVersion=400\r\n";
  // The version comes from the game's own Manifest.ini. 400 is below 436 and refused, whether or
  // not the game is registered; 469d meets it despite its letter; a game with no record is let
  // through and the gap is logged.
  struct Case {
    const char* game;
    std::string record;  // the game's System\Manifest.ini; empty for none
    bool registered;     // the game's installer's road
    int exitCode;
    const char* logged;
  } cases[] = {
      // Refusals first: nothing at all is written by them.
      {"C:\\Games\\Old", v400, false, cli::kGameTooOld,
       "needs UnrealTournament version 436 or later, and the game in C:\\Games\\Old is version "
       "400"},
      {"C:\\Games\\OldKnown", v400, true, cli::kGameTooOld,
       "the game in C:\\Games\\OldKnown is version 400"},
      {"C:\\Games\\New", "[UnrealTournament]\r\nVersion=469d\r\n", false, cli::kDone,
       "version 469d, the package requires 436: met"},
      {"C:\\Games\\Copied", "", false, cli::kDone,
       "the game in \"C:\\Games\\Copied\" has no record of its version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.game);
    InstallGame(c.game);
    const std::string record = std::string(c.game) + "\\System\\Manifest.ini";
    // An empty record stands for no file at all, so one left by the set-up is removed rather than
    // emptied.
    if (c.record.empty())
      sys.fileSystem.RemoveFile(record);
    else
      sys.fileSystem.AddFile(record, c.record);
    if (c.registered) RegisterGame(c.game);
    // Counted after the set-up, so the comparison below sees what the run itself wrote.
    std::size_t writes = sys.registry.writes.size();
    EXPECT_EQ(Run(std::string("/silent /dir=\"") + c.game + "\""), c.exitCode);
    EXPECT_TRUE(sys.log.Contains(c.logged));
    // This file comes out of the package, so finding it in the game's folder shows that the
    // package was installed.
    const bool installed =
        sys.fileSystem.FileExists(std::string(c.game) + "\\System\\OstvaneDemo.u");
    if (c.exitCode == cli::kGameTooOld) {
      EXPECT_TRUE(NothingWritten());
      EXPECT_EQ(sys.registry.writes.size(), writes);
      EXPECT_FALSE(installed);
      if (!c.record.empty()) {
        // A refused game must keep its record exactly as it was.
        EXPECT_EQ(sys.fileSystem.Content(record), c.record);
      }
    } else {
      EXPECT_TRUE(installed);
    }
  }
}

TEST_F(SilentRunTest, A436GameUnderProgramFilesGetsItsLinesInTheCopyItReads) {
  const std::string game = "C:\\Program Files (x86)\\Unreal Tournament";
  // Windows redirects an old program's writes under Program Files to this per-user folder, with
  // the drive left out: C:\Program Files (x86)\Unreal Tournament is found under
  // VirtualStore\Program Files (x86)\Unreal Tournament. When the copy exists, such a program reads
  // it instead of the original.
  const std::string copy = std::string(sys.shell.localAppData) +
                           "\\VirtualStore\\Program Files (x86)\\Unreal Tournament\\System\\"
                           "UnrealTournament.ini";
  InstallGame(game);
  // The program file decides whether the copy is the one that counts, so it must be in place
  // before the run.
  sys.fileSystem.AddFile(game + "\\System\\UnrealTournament.exe", testsupport::Game436Program());
  sys.fileSystem.AddFile(game + "\\System\\UnrealTournament.ini", "[Engine.GameEngine]\r\n");
  // The player's copy differs from the file in the game's folder, so the checks can tell which of
  // the two was changed.
  const std::string players = "[Engine.GameEngine]\r\nServerPackages=Botpack\r\n";
  sys.fileSystem.AddFile(copy, players);
  EXPECT_EQ(Run("/silent /tasks=desktop,package /dir=\"" + game + "\""), cli::kDone);
  // The new ServerPackages line is added after the player's Botpack line, which stays. If the
  // check fails, the whole log is printed with it.
  EXPECT_EQ(sys.fileSystem.Content(copy), players + "ServerPackages=OstvaneDemo\r\n") << [&] {
    std::string all;
    for (const auto& line : sys.log.lines) all += line + "\n";
    return all;
  }();
  // The file in the game's own folder must stay as it was, since this game does not read it.
  EXPECT_EQ(sys.fileSystem.Content(game + "\\System\\UnrealTournament.ini"),
            "[Engine.GameEngine]\r\n");
  EXPECT_EQ(Run("/remove /silent /dir=\"" + game + "\""), cli::kDone);
  // Removal takes out the added line alone, which brings the copy back to the player's exact text.
  EXPECT_EQ(sys.fileSystem.Content(copy), players);
}
