// The command line: unattended runs with no window, the log, and removal.
#include "cli/exit_codes.h"
#include "cli/silent_run.h"
#include "testing/driver/links.h"
#include "tests/windows/journey_fixture.h"

// LogSwitch() and Log() use the same path, run.log in the program folder, so a test that passes
// the switch can read back what that run wrote.
class Unattended : public Journey {
 protected:
  std::string Log() { return driver::ReadTextFile(program / "run.log"); }
  // Begins with a space so that it can follow another switch directly. The quotes keep a path with
  // spaces in one argument, and / binds tighter than +, so the path is joined before the quotes go
  // round it.
  std::string LogSwitch() { return " /log=\"" + program / "run.log" + "\""; }
};

TEST_F(Unattended, SilentRunWritesEverythingAndOpensThePackageWithoutAWindow) {
  std::string root = PrepareEverything();
  auto run = driver::RunWizard(program.path(), "/silent" + LogSwitch());
  // Fatal, because the exit code and the files checked below mean nothing while the program may
  // still be running.
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exitCode, static_cast<DWORD>(cli::kDone));
  EXPECT_FALSE(run.windowShown);
  EXPECT_TRUE(driver::FileExists(DesktopLink()));
  EXPECT_TRUE(driver::FileExists(MenuLink()));
  EXPECT_EQ(driver::GetString(HKEY_CLASSES_ROOT, ".usa", ""), "UTSave");
  EXPECT_EQ(driver::GetString(HKEY_CLASSES_ROOT, "UTSave\\shell\\open\\command", ""),
            "\"" + root + "\\system\\UnrealTournament.exe\" \"%1\"");
  // The handler is a process of its own and may record its start after the silent run has ended.
  // Waiting here also keeps the [0] below from reading an empty list.
  ASSERT_TRUE(driver::WaitForStarts(handler, 1));
  EXPECT_EQ(driver::Starts(handler)[0].arguments, "\"" + program / "OstvaneDemo.umod" + "\"");
  std::string log = Log();
  // Each line is looked for as a substring, so time stamps and the lines' order don't matter. The
  // entry without a + needs its std::string, since a braced list in a range-for must hold a single
  // type.
  for (const std::string& line :
       {"Folder = \"" + root + "\": the installed game",
        "game folder \"" + root + "\", system folder \"" + root + "\\system\"",
        "write shortcut \"" + DesktopLink() + "\": done",
        std::string("write HKCR\\.usa (default) = \"UTSave\": done"),
        "shell open \"" + program / "OstvaneDemo.umod" + "\": done"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\nin:\n" << log;
}

TEST_F(Unattended, SilentRunOnAFolderWithoutTheGameWritesNothing) {
  PrepareEverything();
  // A System folder alone does not make a game: the first case points /dir here and expects
  // kGameNotFound.
  driver::MakeFolders(games / "Empty\\System");
  // Each case stops for a different reason: no game in the folder, savegames chosen without any
  // shortcut, and an unknown switch. The second also shows that the case of a switch's letters is
  // ignored.
  struct Case {
    std::string arguments;
    DWORD exitCode;
  } cases[] = {
      {"/silent /dir=\"" + games / "Empty" + "\"", cli::kGameNotFound},
      {"/SILENT /Tasks=savegames /dir=\"" + games / "Unreal Tournament" + "\"", cli::kNoShortcut},
      {"/silent /bogus", cli::kBadCommandLine},
  };
  // The watch that finds no window does see one where there is one.
  auto wizardRun =
      driver::RunWizard(program.path(), "/log=\"" + program / "wizard.log" + "\"", 3000);
  EXPECT_TRUE(wizardRun.windowShown);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    auto run = driver::RunWizard(program.path(), c.arguments);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_FALSE(run.windowShown);
    // The cases share one prepared machine and nothing is cleaned between them, so a write by one
    // would also fail those after it.
    EXPECT_TRUE(NothingWritten());
    EXPECT_TRUE(driver::Starts(handler).empty());
  }
}

TEST_F(Unattended, RemoveTakesBackWhatTheRunWroteAndKeepsOthersValues) {
  std::string root = PrepareEverything();
  auto run = driver::RunWizard(program.path(), "/silent /tasks=desktop,startmenu,savegames");
  ASSERT_EQ(run.exitCode, static_cast<DWORD>(cli::kDone));
  // A foreign value inside a key the first run wrote. Removal has to go value by value: deleting
  // the whole UTSave key would take this one along.
  driver::SetString(HKEY_CLASSES_ROOT, "UTSave", "EditFlags", "another program's");

  run = driver::RunWizard(program.path(), "/remove /silent" + LogSwitch());
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exitCode, static_cast<DWORD>(cli::kDone));
  EXPECT_FALSE(run.windowShown);
  EXPECT_FALSE(driver::FileExists(DesktopLink()));
  EXPECT_FALSE(driver::FolderExists(programs + "\\Ostvane"));
  // Tells a missing value from an empty one: the default value must be gone, not merely blanked.
  EXPECT_FALSE(driver::GetString(HKEY_CLASSES_ROOT, ".usa", "").has_value());
  EXPECT_FALSE(
      driver::GetString(HKEY_CLASSES_ROOT, "UTSave\\shell\\open\\command", "").has_value());
  EXPECT_EQ(driver::GetString(HKEY_CLASSES_ROOT, "UTSave", "EditFlags"), "another program's");
  EXPECT_NE(Log().find("remove HKCR\\.usa (default) = \"UTSave\": done"), std::string::npos)
      << Log();
}

TEST_F(Unattended, RemoveKeepsAPlayersShortcutAndAnotherProgramsAssociation) {
  // Shell links are COM objects, so the test's own thread needs COM for as long as it writes and
  // reads the player's link.
  platform::win32::ComApartment com;
  std::string root = PrepareEverything();
  // The player's own Ostvane.lnk starts the game without the mod's settings;
  // another program registered .usa the way it likes, its command unquoted.
  driver::WriteLink(DesktopLink(), {game.Exe(), root + "\\System", ""});
  std::string command = game.Exe() + " \"%1\"";
  // The very value a silent run writes for .usa, so finding it there doesn't make it this
  // program's to remove. The command below differs from a run's, which quotes the program's path.
  driver::SetString(HKEY_CLASSES_ROOT, ".usa", "", "UTSave");
  driver::SetString(HKEY_CLASSES_ROOT, "UTSave", "", "UT Savegame File");
  driver::SetString(HKEY_CLASSES_ROOT, "UTSave\\shell\\open\\command", "", command);

  // No installing run comes first in this test, so everything the removal meets belongs to
  // somebody else. It still ends with kDone: having nothing to take back is no failure.
  auto run = driver::RunWizard(program.path(), "/remove /silent" + LogSwitch());
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exitCode, static_cast<DWORD>(cli::kDone));
  EXPECT_EQ(driver::ReadLink(DesktopLink()).path, game.Exe());
  EXPECT_EQ(driver::GetString(HKEY_CLASSES_ROOT, ".usa", ""), "UTSave");
  EXPECT_EQ(driver::GetString(HKEY_CLASSES_ROOT, "UTSave", ""), "UT Savegame File");
  EXPECT_EQ(driver::GetString(HKEY_CLASSES_ROOT, "UTSave\\shell\\open\\command", ""), command);
  EXPECT_NE(Log().find("keep \"" + DesktopLink() + "\""), std::string::npos) << Log();
}

TEST_F(Unattended, ABadCommandLineIsExplainedInTheBoxAndTheLog) {
  driver::WizardProcess w(program.path(), "", "/dir=C:\\Games" + LogSwitch());
  auto box = w.WaitForBox();
  ASSERT_TRUE(box);
  EXPECT_NE(box->text.find("/dir and /tasks go with /silent"), std::string::npos) << box->text;
  w.PressBoxButton(*box, IDOK);
  ASSERT_TRUE(w.WaitForExit());
  EXPECT_EQ(w.ExitCode(), static_cast<DWORD>(cli::kBadCommandLine));
  // Stamped with the day too: 2026-12-14 18:31:05 bad command line: ...
  std::string log = Log();
  EXPECT_NE(log.find(" bad command line: /dir and /tasks go with /silent"), std::string::npos)
      << log;
  // Checks the form YYYY-MM-DD hh:mm:ss by position: dashes at 4 and 7, the first colon at 13. The
  // size is tested first so that the indexes stay inside the string.
  EXPECT_TRUE(log.size() > 20 && log[4] == '-' && log[7] == '-' && log[13] == ':') << log;
}

TEST_F(Unattended, RemoveInTheWizardAsksFirst) {
  PrepareEverything();
  ASSERT_EQ(driver::RunWizard(program.path(), "/silent /tasks=desktop").exitCode,
            static_cast<DWORD>(cli::kDone));
  {
    // The inner block ends this wizard's object before the second one starts. Answering No must
    // leave the shortcut in place, which also gives the second wizard something to remove.
    driver::WizardProcess w(program.path(), "", "/remove");
    ExpectBoxOf(w, base::Text(base::TextId::RemovalQuestion).data(), IDNO);
    ASSERT_TRUE(w.WaitForExit());
    EXPECT_EQ(w.ExitCode(), static_cast<DWORD>(cli::kCancelled));
    EXPECT_TRUE(driver::FileExists(DesktopLink()));
  }
  driver::WizardProcess w(program.path(), "", "/remove");
  ExpectBoxOf(w, base::Text(base::TextId::RemovalQuestion).data(), IDYES);
  // After Yes a second box reports what was removed. The program ends only once that box is
  // answered, so it is pressed before waiting for the exit.
  auto report = w.WaitForBox();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->caption, "Information");
  EXPECT_NE(report->text.find(DesktopLink()), std::string::npos) << report->text;
  w.PressBoxButton(*report, IDOK);
  ASSERT_TRUE(w.WaitForExit());
  EXPECT_EQ(w.ExitCode(), static_cast<DWORD>(cli::kDone));
  EXPECT_FALSE(driver::FileExists(DesktopLink()));
}

TEST_F(Unattended, UnknownSwitchInTheWizardListsTheSwitches) {
  driver::WizardProcess w(program.path(), "", "/bogus");
  auto box = w.WaitForBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->caption, "Error");
  for (const char* part :
       {"/silent", "/dir=", "/tasks=desktop,startmenu,savegames,package", "/log=", "/remove"})
    EXPECT_NE(box->text.find(part), std::string::npos) << part;
  w.PressBoxButton(*box, IDOK);
  ASSERT_TRUE(w.WaitForExit());
  EXPECT_EQ(w.ExitCode(), static_cast<DWORD>(cli::kBadCommandLine));
  EXPECT_TRUE(NothingWritten());
}
