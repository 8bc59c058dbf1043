// What finishing page 3 leaves on the system: shortcuts the shell can start
// and a saved-game association, checked on real files and the real registry.
#include <windows.h>

#include <shellapi.h>

#include "platform/win32/unicode.h"
#include "testing/driver/links.h"
#include "tests/windows/wizard_run_fixture.h"

namespace {

using driver::KeepForLnkinfo;
using driver::LinkFields;
using driver::ReadLink;

// Passes no arguments and no folder of its own, so whatever the started program records comes from
// the shortcut or the registered command. The call's result is dropped: callers learn of success
// by waiting for the start.
void ShellOpen(const std::string& file) {
  ShellExecuteW(nullptr, L"open", platform::win32::Widen(file).c_str(), nullptr, nullptr,
                SW_SHOWNORMAL);
}

}  // namespace

class Integration : public OutputRun {
 protected:
  platform::win32::ComApartment com;

  // Walks from page 1 to page 4 with all options; the boxes met on the way
  // are answered OK and returned.
  std::vector<std::string> WalkToTheEnd() {
    auto& w = Start(program.path());
    w.Next();
    EXPECT_TRUE(w.WaitVisible("DirectoryListBox1"));
    w.Next();
    EXPECT_TRUE(w.WaitVisible("CheckBox1"));
    w.Next();
    std::vector<std::string> boxes;
    // Boxes come before page 4 shows, each holding the step up until it is answered. A round with
    // neither the memo nor a box ends the loop, so a stuck wizard cannot hang the test.
    while (!driver::WaitUntil([&] { return w.Visible("Memo1"); }, 300)) {
      auto box = w.WaitForBox(2000);
      if (!box) break;
      boxes.push_back(box->text);
      w.PressBoxButton(*box, IDOK);
    }
    // Fails when the loop gave up. An ASSERT cannot stand here, as it needs a function that
    // returns void.
    EXPECT_TRUE(w.Visible("Memo1"));
    // The memo shows a moment before Quit is disabled, in the same step.
    EXPECT_TRUE(driver::WaitUntil([&] { return !w.Enabled("Button1"); }, 2000));
    return boxes;
  }

  driver::TempFolder games{"games"};
};

TEST_F(Integration, ShortcutsStartTheGameWithTheModsIni) {
  std::string root = games / "Unreal Tournament";
  // Both UnrealTournament.exe and Unreal.exe are there, so the links below also show which one the
  // wizard prefers.
  auto game = driver::InstallStandInGame(root, true, true);
  driver::RegisterGame(root);
  EXPECT_TRUE(WalkToTheEnd().empty());

  // The link keeps the folder with its closing backslash; the started game reports the same folder
  // without it.
  LinkFields expected{root + "\\system\\UnrealTournament.exe", root + "\\system\\",
                      "INI=Kallomere.ini"};
  for (const std::string& link : {DesktopLink(), MenuLink()}) {
    SCOPED_TRACE(link);
    ASSERT_TRUE(driver::FileExists(link));
    LinkFields fields = ReadLink(link);
    EXPECT_EQ(fields.path, expected.path);
    EXPECT_EQ(fields.workingDirectory, expected.workingDirectory);
    EXPECT_EQ(fields.arguments, expected.arguments);
  }
  KeepForLnkinfo(DesktopLink(), "desktop", expected);
  KeepForLnkinfo(MenuLink(), "startmenu", expected);

  // Opening the shortcut really starts the game, in its system folder.
  ShellOpen(DesktopLink());
  // Must be fatal: starts[0] below needs at least one recorded start.
  ASSERT_TRUE(driver::WaitForStarts(game.Exe(), 1));
  auto starts = driver::Starts(game.Exe());
  EXPECT_EQ(starts[0].arguments, "INI=Kallomere.ini");
  EXPECT_EQ(starts[0].folder, root + "\\system");
}

TEST_F(Integration, SavedGamesOpenInTheGameEvenWithBlanksInItsPath) {
  std::string root = games / "Unreal Tournament";
  auto game = driver::InstallStandInGame(root);
  // The first word of the path as a program of its own: an unquoted command
  // would start this one instead of the game.
  driver::CopyTo(driver::RecorderExe(), games / "Unreal.exe");
  driver::RegisterGame(root);
  WalkToTheEnd();

  EXPECT_EQ(driver::GetString(HKEY_CLASSES_ROOT, "UTSave", ""), "UT Savegame File");
  EXPECT_EQ(driver::GetString(HKEY_CLASSES_ROOT, "UTSave\\DefaultIcon", ""),
            root + "\\Help\\Unreal.ico");
  // Both pairs of quotes count: the first keeps the blank in "Unreal Tournament" from ending the
  // program's name, the second hands a save's path over as one argument.
  EXPECT_EQ(driver::GetString(HKEY_CLASSES_ROOT, "UTSave\\shell\\open\\command", ""),
            "\"" + root + "\\system\\UnrealTournament.exe\" \"%1\"");
  EXPECT_EQ(driver::GetString(HKEY_CLASSES_ROOT, ".usa", ""), "UTSave");

  std::string save = games / "My Saves\\Level 3.usa";
  driver::MakeFolders(games / "My Saves");
  driver::WriteTextFile(save, "saved");
  ShellOpen(save);
  ASSERT_TRUE(driver::WaitForStarts(game.Exe(), 1));
  // The command's "%1" becomes the quoted path, so the recorded arguments still carry the quotes
  // around ...\My Saves\Level 3.usa.
  EXPECT_EQ(driver::Starts(game.Exe())[0].arguments, "\"" + save + "\"");
  EXPECT_TRUE(driver::Starts(games / "Unreal.exe").empty());
}

TEST_F(Integration, ASecondRunOverwritesAndKeepsOtherValues) {
  std::string first = games / "UT first";
  std::string second = games / "UT second";
  driver::InstallStandInGame(first);
  driver::InstallStandInGame(second);
  driver::RegisterGame(first);
  WalkToTheEnd();
  // The walk stops on page 4 with the wizard open; the first run is let go before the second
  // begins.
  wizard.reset();
  // Lies in the same key the second run writes to: a run that deleted the key and made it anew
  // would lose it.
  driver::SetString(HKEY_CLASSES_ROOT, "UTSave", "Kept", "by another program");

  driver::RegisterGame(second);
  EXPECT_TRUE(WalkToTheEnd().empty());
  EXPECT_EQ(ReadLink(DesktopLink()).path, second + "\\system\\UnrealTournament.exe");
  EXPECT_EQ(ReadLink(MenuLink()).path, second + "\\system\\UnrealTournament.exe");
  EXPECT_EQ(driver::GetString(HKEY_CLASSES_ROOT, "UTSave\\shell\\open\\command", ""),
            "\"" + second + "\\system\\UnrealTournament.exe\" \"%1\"");
  EXPECT_EQ(driver::GetString(HKEY_CLASSES_ROOT, "UTSave", "Kept"), "by another program");
}

TEST_F(Integration, DesktopThatCannotTakeTheShortcutIsReportedAndTheRestIsMade) {
  std::string root = games / "UT";
  driver::InstallStandInGame(root);
  driver::RegisterGame(root);
  driver::MakeFolders(DesktopLink());  // a folder where the file would go
  // The comparison allows this one box and no other, and the failed shortcut must not stop the
  // steps after it.
  EXPECT_EQ(WalkToTheEnd(), std::vector<std::string>{"Cant create shortcut on Desktop"});
  EXPECT_TRUE(driver::FileExists(MenuLink()));
  EXPECT_EQ(driver::GetString(HKEY_CLASSES_ROOT, ".usa", ""), "UTSave");
}

TEST_F(Integration, StartMenuSettingEmptyOrExpandable) {
  std::string root = games / "UT";
  driver::InstallStandInGame(root, false, true);  // Unreal.exe only: no association
  driver::RegisterGame(root);

  driver::SetString(HKEY_CURRENT_USER, driver::kShellFoldersKey, "Programs", "");
  EXPECT_EQ(WalkToTheEnd(), std::vector<std::string>{"Cant create shortcut on Start Menu"});
  EXPECT_EQ(ReadLink(DesktopLink()).path, root + "\\system\\Unreal.exe");
  EXPECT_FALSE(driver::GetString(HKEY_CLASSES_ROOT, ".usa", "").has_value());
  wizard.reset();

  std::string menu = games / "Menu";
  driver::MakeFolders(menu);
  // Must come before the second wizard starts: a child process gets its copy of the environment
  // when it is created.
  SetEnvironmentVariableW(L"OSTVANE_TEST_MENU", platform::win32::Widen(menu).c_str());
  // Stored unexpanded, percent signs included; the link is found below only if the wizard expands
  // the name first.
  driver::SetString(HKEY_CURRENT_USER, driver::kShellFoldersKey, "Programs", "%OSTVANE_TEST_MENU%",
                    0, REG_EXPAND_SZ);
  EXPECT_TRUE(WalkToTheEnd().empty());
  EXPECT_EQ(ReadLink(menu + "\\Ostvane\\Ostvane.lnk").path, root + "\\system\\Unreal.exe");
}
