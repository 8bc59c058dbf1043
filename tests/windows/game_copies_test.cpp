// Several copies of the game, recorded by GOG and by Steam (no `Installed
// Apps` key): page 2 opens on the first, the player picks the other, and the
// shortcut starts the copy picked; /silent takes the first and logs both.
#include <objbase.h>

#include "cli/exit_codes.h"
#include "testing/driver/links.h"
#include "tests/windows/journey_fixture.h"

namespace {

// Backslashes doubled, as Steam writes paths in its files.
std::string Escaped(const std::string& path) {
  std::string out;
  for (char c : path) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return out;
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

class GameCopies : public Journey {
 protected:
  void SetUp() override {
    Journey::SetUp();
    gog = games / "GOG Games\\Unreal Tournament";
    driver::InstallStandInGame(gog);
    // As GOG's installer registers the game.
    driver::SetString(HKEY_LOCAL_MACHINE, driver::kGogGameKey, "path", gog, KEY_WOW64_32KEY);
    driver::SetString(HKEY_LOCAL_MACHINE, driver::kGogGameKey, "exe",
                      gog + "\\System\\UnrealTournament.exe", KEY_WOW64_32KEY);
    driver::SetString(HKEY_LOCAL_MACHINE, driver::kGogGameKey, "gameID", "1207658692",
                      KEY_WOW64_32KEY);
    driver::SetString(HKEY_LOCAL_MACHINE, driver::kGogGameKey, "gameName", "Unreal Tournament GOTY",
                      KEY_WOW64_32KEY);

    // Steam in one folder, the game in a second library, as Steam writes them:
    // SteamPath in lower case with forward slashes, tabs, doubled backslashes.
    std::string steamPath = Lower(steam.path());
    for (char& c : steamPath)
      if (c == '\\') c = '/';
    driver::SetString(HKEY_CURRENT_USER, driver::kSteamKey, "SteamPath", steamPath);
    driver::MakeFolders(steam / "steamapps");
    driver::WriteTextFile(
        steam / "steamapps\\libraryfolders.vdf",
        "\"libraryfolders\"\n{\n"
        "\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" +
            Escaped(steam.path()) +
            "\"\n"
            "\t\t\"label\"\t\t\"\"\n\t\t\"contentid\"\t\t\"5287429741296512345\"\n"
            "\t\t\"totalsize\"\t\t\"0\"\n\t\t\"update_clean_bytes_tally\"\t\t\"0\"\n"
            "\t\t\"time_last_update_corruption\"\t\t\"0\"\n\t\t\"apps\"\n\t\t{\n"
            "\t\t\t\"228980\"\t\t\"153180645\"\n\t\t}\n\t}\n"
            "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" +
            Escaped(library.path()) +
            "\"\n"
            "\t\t\"label\"\t\t\"\"\n\t\t\"contentid\"\t\t\"7461929870126789012\"\n"
            "\t\t\"totalsize\"\t\t\"500105216000\"\n\t\t\"update_clean_bytes_tally\"\t\t\"0\"\n"
            "\t\t\"time_last_update_corruption\"\t\t\"0\"\n\t\t\"apps\"\n\t\t{\n"
            "\t\t\t\"13240\"\t\t\"547254913\"\n\t\t}\n\t}\n}\n");
    driver::MakeFolders(library / "steamapps\\common");
    driver::WriteTextFile(
        library / "steamapps\\appmanifest_13240.acf",
        "\"AppState\"\n{\n\t\"appid\"\t\t\"13240\"\n\t\"Universe\"\t\t\"1\"\n"
        "\t\"LauncherPath\"\t\t\"C:\\\\Program Files (x86)\\\\Steam\\\\steam.exe\"\n"
        "\t\"name\"\t\t\"Unreal Tournament: Game of the Year Edition\"\n"
        "\t\"StateFlags\"\t\t\"4\"\n\t\"installdir\"\t\t\"Unreal Tournament\"\n"
        "\t\"LastUpdated\"\t\t\"1699999999\"\n\t\"SizeOnDisk\"\t\t\"547254913\"\n"
        "\t\"buildid\"\t\t\"1187420\"\n\t\"InstalledDepots\"\n\t{\n"
        "\t\t\"13241\"\n\t\t{\n\t\t\t\"manifest\"\t\t\"7155016826939371231\"\n"
        "\t\t\t\"size\"\t\t\"547254913\"\n\t\t}\n\t}\n"
        "\t\"UserConfig\"\n\t{\n\t\t\"language\"\t\t\"english\"\n\t}\n}\n");
    steamCopy = library / "steamapps\\common\\Unreal Tournament";
    driver::InstallStandInGame(steamCopy);
  }

  // The player's pick in the box, as the box tells its parent.
  void ChooseCopy(int index) {
    HWND box = wizard->Control("ComboBox1");
    SendMessageW(box, CB_SETCURSEL, index, 0);
    PostMessageW(GetParent(box), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(box));
  }

  driver::TempFolder steam{"steam"};
  driver::TempFolder library{"steam library"};
  std::string gog, steamCopy;
};

TEST_F(GameCopies, PageTwoOpensOnTheFirstAndThePickedCopyGetsTheShortcut) {
  platform::win32::ComApartment com;
  auto& w = Start(program.path());
  NextTo("DirectoryListBox1");
  ASSERT_TRUE(driver::WaitUntil([&] { return w.Text("Label2") == gog; })) << w.Text("Label2");
  ASSERT_TRUE(w.WaitVisible("ComboBox1"));
  HWND box = w.Control("ComboBox1");
  EXPECT_EQ(SendMessageW(box, CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(w.Text("ComboBox1"), "GOG: " + gog);
  // The list makes room for the box below it; the rest sits where it did.
  RECT list = w.Bounds("DirectoryListBox1"), copies = w.Bounds("ComboBox1");
  EXPECT_EQ(list.top, 88);
  EXPECT_EQ(list.bottom, 185 - 24);
  EXPECT_EQ(copies.top, 254);
  EXPECT_EQ(copies.bottom, 19);
  EXPECT_GT(copies.top, list.top + list.bottom);
  EXPECT_EQ(driver::AccessibleName(box), "Please locate your Unreal Tournament directory");
  driver::SaveScreenshot(w.Form(), "page2-two-copies");

  ChooseCopy(1);
  ASSERT_TRUE(driver::WaitUntil([&] { return w.Text("Label2") == steamCopy; })) << w.Text("Label2");
  EXPECT_EQ(w.Text("ComboBox1"), "Steam: " + steamCopy);
  int current = w.FolderEntry("Unreal Tournament");
  ASSERT_GE(current, 0);
  EXPECT_EQ(w.SelectedFolderEntry(), current);
  driver::SaveScreenshot(w.Form(), "page2-steam-copy-picked");
  // Browsed away (into its System folder), the same pick in the open list
  // takes the player back.
  w.OpenFolderEntry(w.FolderEntry("System"));
  ASSERT_TRUE(driver::WaitUntil([&] { return w.Text("Label2") == steamCopy + "\\System"; }))
      << w.Text("Label2");
  PostMessageW(GetParent(box), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box), CBN_SELENDOK),
               reinterpret_cast<LPARAM>(box));
  ASSERT_TRUE(driver::WaitUntil([&] { return w.Text("Label2") == steamCopy; })) << w.Text("Label2");

  NextTo("CheckBox1");
  EXPECT_FALSE(w.Visible("ComboBox1"));
  NextTo("Memo1");
  ASSERT_TRUE(driver::WaitUntil([&] { return !w.Enabled("Button1"); }, 5000));
  driver::LinkFields expected{steamCopy + "\\system\\UnrealTournament.exe",
                              steamCopy + "\\system\\", "INI=Kallomere.ini"};
  driver::LinkFields link = driver::ReadLink(DesktopLink());
  EXPECT_EQ(link.path, expected.path);
  EXPECT_EQ(link.workingDirectory, expected.workingDirectory);
  driver::KeepForLnkinfo(DesktopLink(), "desktop-steam-copy", expected);
}

// Letters the form's face lacks, as players' folders have them: the box
// takes a face that has them, at the layout's height.
TEST_F(GameCopies, AFolderNamedInOtherScriptsShowsInTheBox) {
  std::string other = games / "Игры 游戏";
  driver::InstallStandInGame(other);
  driver::SetString(HKEY_LOCAL_MACHINE, driver::kGogGameKey, "path", other, KEY_WOW64_32KEY);
  auto& w = Start(program.path());
  NextTo("DirectoryListBox1");
  ASSERT_TRUE(driver::WaitUntil([&] { return w.Text("Label2") == other; })) << w.Text("Label2");
  ASSERT_TRUE(w.WaitVisible("ComboBox1"));
  EXPECT_EQ(w.Text("ComboBox1"), "GOG: " + other);
  EXPECT_EQ(w.Bounds("ComboBox1").bottom, 19);
  driver::SaveScreenshot(w.Form(), "page2-copies-other-scripts");
  // Open, the list is as wide as its longest text.
  SendMessageW(w.Control("ComboBox1"), CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_GT(SendMessageW(w.Control("ComboBox1"), CB_GETDROPPEDWIDTH, 0, 0), 201);
  Sleep(300);
  driver::SaveScreenshot(w.Form(), "page2-copies-open");
  SendMessageW(w.Control("ComboBox1"), CB_SHOWDROPDOWN, FALSE, 0);
}

TEST_F(GameCopies, OneCopyShowsNoBoxAndTheListKeepsItsPlace) {
  driver::DeleteKeyTree(HKEY_LOCAL_MACHINE, driver::kGogGameKey, KEY_WOW64_32KEY);
  auto& w = Start(program.path());
  NextTo("DirectoryListBox1");
  ASSERT_TRUE(driver::WaitUntil([&] { return w.Text("Label2") == steamCopy; })) << w.Text("Label2");
  EXPECT_FALSE(w.Visible("ComboBox1"));
  RECT list = w.Bounds("DirectoryListBox1");
  EXPECT_EQ(list.bottom, 185);
}

TEST_F(GameCopies, SilentTakesTheFirstAndLogsBoth) {
  platform::win32::ComApartment com;
  std::string log = program / "run.log";
  auto run = driver::RunWizard(program.path(), "/silent /tasks=desktop /log=\"" + log + "\"");
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exitCode, static_cast<DWORD>(cli::kDone));
  EXPECT_EQ(driver::ReadLink(DesktopLink()).path, gog + "\\system\\UnrealTournament.exe");
  std::string text = driver::ReadTextFile(log);
  for (const std::string& line :
       {"copy 1 of 2: \"" + gog + "\" (GOG)", "copy 2 of 2: \"" + steamCopy + "\" (Steam)",
        std::string("several copies found: the first is taken")})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
}
