// Where the copies of the game are looked up, on the in-memory platform.
#include <gtest/gtest.h>

#include <functional>

#include "gamefolder/installed_game.h"
#include "platform/errors.h"
#include "tests/fakes/memory_file_system.h"
#include "tests/fakes/memory_registry.h"
#include "tests/fakes/recording_log.h"

namespace {

using platform::RegistryView;
using platform::RootKey;

// Each of these keys leads to one source that the lookup names in its result: registry, OldUnreal,
// GOG or Steam. The Steam key holds no game folder itself; it leads to Steam's folder, whose files
// then lead to the libraries.
constexpr const char* kInstalledApps =
    "Software\\Unreal Technology\\Installed Apps\\UnrealTournament";
constexpr const char* kOldUnreal =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OldUnreal_ut99";
constexpr const char* kGog = "Software\\GOG.com\\Games\\1207658692";
constexpr const char* kSteam = "Software\\Valve\\Steam";
constexpr const char* kSteamFolder = "C:\\Program Files (x86)\\Steam";

// Backslashes doubled, as Steam writes paths in its files.
std::string Escaped(const std::string& path) {
  // A single backslash in the written text would be read back as the start of an escape, so
  // C:\Games has to go in as C:\\Games.
  std::string out;
  for (char c : path) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return out;
}

// One made machine: the helpers write registry values and files, and Found runs the real lookup
// over them. A case builds its own, so nothing found in one can come from another.
struct Copies {
  fakes::MemoryRegistry registry;
  fakes::MemoryFileSystem fs;
  fakes::RecordingLog log;

  // The program's file is what makes a folder count as the game. A System folder without it is
  // passed over, as one case below shows.
  void Game(const std::string& root) { fs.AddFile(root + "\\System\\UnrealTournament.exe"); }
  // The default view is the 32-bit one, for values under HKLM; the callers that write under HKCU
  // pass Native themselves.
  void String(RootKey root, const char* key, const char* name, const std::string& value,
              RegistryView view = RegistryView::Wow32) {
    registry.Set(root, key, name, {fakes::ValueType::String, value}, view);
  }
  void Registered(const std::string& folder) {
    String(RootKey::LocalMachine, kInstalledApps, "Folder", folder);
  }
  // The entry holds no folder, only a quoted command line, so the lookup has to take the folder
  // from the uninstaller's path: "C:\UnrealTournament\Uninstall_ut99.exe" gives
  // C:\UnrealTournament.
  void OldUnreal(const std::string& folder) {
    String(RootKey::LocalMachine, kOldUnreal, "UninstallString",
           "\"" + folder + "\\Uninstall_ut99.exe\"");
    fs.AddFile(folder + "\\Uninstall_ut99.exe");
  }
  void Gog(const std::string& folder) { String(RootKey::LocalMachine, kGog, "path", folder); }
  // Steam as it registers itself: forward slashes, lower case, per user.
  void Steam(const std::string& steamPath = "c:/program files (x86)/steam") {
    // Only the registry value follows the argument. The folder is made under its usual spelling,
    // so finding it also proves that slashes and case are reconciled.
    String(RootKey::CurrentUser, kSteam, "SteamPath", steamPath, RegistryView::Native);
    fs.AddFolder(kSteamFolder);
  }
  // Writes the newer form, where each numbered entry is a block with its path inside. Steam keeps
  // the list in two places, and `file` chooses which one is written, so a case can fill both by
  // calling this twice.
  void LibraryFolders(const std::vector<std::string>& libraries,
                      const char* file = "steamapps\\libraryfolders.vdf") {
    std::string text = "\"libraryfolders\"\n{\n";
    for (std::size_t i = 0; i < libraries.size(); ++i)
      text += "\t\"" + std::to_string(i) + "\"\n\t{\n\t\t\"path\"\t\t\"" + Escaped(libraries[i]) +
              "\"\n\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"13240\"\t\t\"547254913\"\n"
              "\t\t}\n\t}\n";
    fs.AddFile(std::string(kSteamFolder) + "\\" + file, text + "}\n");
  }
  // The file's name keeps the game's number whatever `appid` says, which lets a case put another
  // app's number inside a file that is looked for and opened.
  void Manifest(const std::string& library, const std::string& installdir,
                const std::string& appid = "13240") {
    fs.AddFile(
        library + "\\steamapps\\appmanifest_13240.acf",
        "\"AppState\"\n{\n\t\"appid\"\t\t\"" + appid +
            "\"\n\t\"Universe\"\t\t\"1\"\n\t\"name\"\t\t\"Unreal Tournament: Game of the Year "
            "Edition\"\n\t\"StateFlags\"\t\t\"4\"\n\t\"installdir\"\t\t\"" +
            Escaped(installdir) + "\"\n}\n");
  }
  // The manifest's installdir and the folder below steamapps\common must be the same name, since
  // the second is built from the first.
  void SteamGame(const std::string& library) {
    Manifest(library, "Unreal Tournament");
    Game(library + "\\steamapps\\common\\Unreal Tournament");
  }

  // Source and folder are joined into one string, so a comparison checks the order, the source and
  // the exact spelling of the path at once.
  std::vector<std::string> Found() {
    std::vector<std::string> found;
    for (const auto& copy : gamefolder::FindGameCopies(registry, fs, log))
      found.push_back(std::string(gamefolder::SourceName(copy.source)) + " " + copy.folder);
    return found;
  }
};

// The first part is in lower case because it comes from SteamPath as registered, with its slashes
// turned; what the lookup appends keeps its own case.
const std::string kSteamCopy =
    "Steam c:\\program files (x86)\\steam\\steamapps\\common\\Unreal Tournament";

}  // namespace

TEST(GameCopies, AreFoundWhereEachInstallerRecordsThem) {
  struct Case {
    const char* name;
    std::function<void(Copies&)> setUp;
    std::vector<std::string> found;  // in order
    // Left empty, the log is not checked for that case.
    const char* logged = "";         // a line that says why something was passed over
  } cases[] = {
      {"none", [](Copies&) {}, {}, "no copy of the game found"},
      {"the game's key",
       [](Copies& c) {
         c.Game("C:\\Games\\UT");
         c.Registered("C:\\Games\\UT");
       },
       {"registry C:\\Games\\UT"}},
      {"the game's key under HKCU only",
       [](Copies& c) {
         c.Game("D:\\Store\\UT");
         c.String(RootKey::CurrentUser, kInstalledApps, "Folder", "D:\\Store\\UT",
                  RegistryView::Native);
       },
       {"registry D:\\Store\\UT"}},
      {"OldUnreal's entry",
       [](Copies& c) {
         c.Game("C:\\UnrealTournament");
         c.OldUnreal("C:\\UnrealTournament");
       },
       {"OldUnreal C:\\UnrealTournament"}},
      {"OldUnreal's entry, the game where its ini says",
       [](Copies& c) {
         // No game lies beside the uninstaller here, so the copy can be found only through
         // InstallPath in the ini.
         c.Game("D:\\UT99");
         c.OldUnreal("C:\\OldUnreal");
         c.fs.AddFile("C:\\OldUnreal\\Uninstall_ut99.ini",
                      "[Uninstall]\r\nInstallPath=D:\\UT99\r\n");
       },
       {"OldUnreal D:\\UT99"}},
      {"GOG's key",
       [](Copies& c) {
         c.Game("C:\\GOG Games\\Unreal Tournament");
         c.Gog("C:\\GOG Games\\Unreal Tournament");
       },
       {"GOG C:\\GOG Games\\Unreal Tournament"}},
      {"Steam's own library",
       [](Copies& c) {
         c.Steam();
         c.SteamGame(kSteamFolder);
       },
       {kSteamCopy}},
      {"Steam known machine-wide only",
       [](Copies& c) {
         // Without the per-user value the lookup falls back on InstallPath. That one is spelled
         // with capitals, and so is the folder in the result, unlike kSteamCopy.
         c.String(RootKey::LocalMachine, kSteam, "InstallPath", kSteamFolder);
         c.fs.AddFolder(kSteamFolder);
         c.SteamGame(kSteamFolder);
       },
       {"Steam C:\\Program Files (x86)\\Steam\\steamapps\\common\\Unreal Tournament"}},
      {"all at once, in order",
       [](Copies& c) {
         // The sources are set up in the reverse of the expected order, so the result's order must
         // come from the lookup and not from the order of writing.
         c.Steam();
         c.SteamGame(kSteamFolder);
         c.Game("C:\\GOG Games\\Unreal Tournament");
         c.Gog("C:\\GOG Games\\Unreal Tournament");
         c.Game("C:\\UnrealTournament");
         c.OldUnreal("C:\\UnrealTournament");
         c.Game("C:\\Games\\UT");
         c.Registered("C:\\Games\\UT");
       },
       {"registry C:\\Games\\UT", "OldUnreal C:\\UnrealTournament",
        "GOG C:\\GOG Games\\Unreal Tournament", kSteamCopy}},
      {"the same folder twice, as Windows compares paths",
       [](Copies& c) {
         // Three sources name one folder, differing in case, in slashes and in a closing slash.
         // The first source looked at wins and its spelling is kept.
         c.Game("C:\\UnrealTournament");
         c.Registered("C:\\UnrealTournament");
         c.OldUnreal("c:\\unrealtournament");
         c.Gog("C:/UNREALTOURNAMENT/");
       },
       {"registry C:\\UnrealTournament"},
       "the copy already found (registry)"},
      {"stale and wrong keys are passed over",
       [](Copies& c) {
         // The good entry is the last one written, in the 64-bit view. All the others must be
         // passed over without stopping the lookup or adding a copy.
         c.Game("C:\\Games\\UT");
         c.Registered("C:\\Gone\\UT");  // deleted since
         c.String(RootKey::CurrentUser, kInstalledApps, "Folder", "Games\\UT",
                  RegistryView::Native);  // not a full path
         c.fs.AddFolder("C:\\GOG Games\\Unreal Tournament\\System");
         c.Gog("C:\\GOG Games\\Unreal Tournament");  // no game's program
         c.registry.Set(RootKey::LocalMachine, kOldUnreal, "UninstallString",
                        {fakes::ValueType::Dword, "1"}, RegistryView::Wow32);
         c.registry.Set(RootKey::CurrentUser, kSteam, "SteamPath", {fakes::ValueType::Dword, "1"});
         // The folder exists and even holds the game in UT, but without a manifest below steamapps
         // it gives no Steam copy.
         c.String(RootKey::LocalMachine, kSteam, "InstallPath", "C:\\Games");  // no manifest
         c.String(RootKey::LocalMachine, kInstalledApps, "Folder", "C:\\Games\\UT",
                  RegistryView::Wow64);
       },
       {"registry C:\\Games\\UT"},
       "no game's program in its System folder, passed over"},
      {"a Steam path that is not a full path",
       [](Copies& c) {
         // The game is really there in Steam's usual folder, so an empty result shows that the
         // lookup does not guess that folder when the value is unusable.
         c.Steam("steam");
         c.SteamGame(kSteamFolder);
       },
       {},
       "not a full path, passed over"},
      {"several libraries, the game in the last",
       [](Copies& c) {
         c.Steam();
         c.fs.AddFolder("D:\\SteamLibrary");
         // The second library exists but has no manifest for the game; the search has to go on
         // past it to the third.
         c.LibraryFolders({kSteamFolder, "D:\\SteamLibrary", "E:\\Games\\Steam"});
         c.SteamGame("E:\\Games\\Steam");
       },
       {"Steam E:\\Games\\Steam\\steamapps\\common\\Unreal Tournament"}},
      {"the game in two libraries, and one listed in both files",
       [](Copies& c) {
         c.Steam();
         // Steam's own folder is both registered and listed, and the D: library is in both files
         // under two spellings. Each still gives one copy, and the D: one keeps the spelling of
         // the steamapps file.
         c.SteamGame(kSteamFolder);
         c.LibraryFolders({kSteamFolder, "D:\\SteamLibrary"});
         c.LibraryFolders({"d:\\steamlibrary"}, "config\\libraryfolders.vdf");
         c.SteamGame("D:\\SteamLibrary");
       },
       {kSteamCopy, "Steam D:\\SteamLibrary\\steamapps\\common\\Unreal Tournament"}},
      {"the older form of libraryfolders.vdf",
       [](Copies& c) {
         c.Steam();
         // In this form the number's value is the path itself, not a block, and it stands beside
         // entries that are not libraries.
         c.fs.AddFile(std::string(kSteamFolder) + "\\steamapps\\libraryfolders.vdf",
                      "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1700000000\"\n"
                      "\t\"ContentStatsID\"\t\t\"-1\"\n\t\"1\"\t\t\"D:\\\\SteamLibrary\"\n}\n");
         c.SteamGame("D:\\SteamLibrary");
       },
       {"Steam D:\\SteamLibrary\\steamapps\\common\\Unreal Tournament"}},
      {"one damaged libraryfolders.vdf, the other read",
       [](Copies& c) {
         c.Steam();
         // The text breaks off inside a path whose backslash is not doubled, so the reader stops
         // at \S before it can miss the closing quote. That is why the log speaks of an escape.
         c.fs.AddFile(std::string(kSteamFolder) + "\\steamapps\\libraryfolders.vdf",
                      "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"D:\\Steam");
         c.LibraryFolders({"D:\\SteamLibrary"}, "config\\libraryfolders.vdf");
         c.SteamGame("D:\\SteamLibrary");
       },
       {"Steam D:\\SteamLibrary\\steamapps\\common\\Unreal Tournament"},
       "libraryfolders.vdf\": an unknown escape"},
      {"a library that is gone",
       [](Copies& c) {
         c.Steam();
         c.LibraryFolders({"F:\\Unplugged", "D:\\SteamLibrary"});
         c.SteamGame("D:\\SteamLibrary");
       },
       {"Steam D:\\SteamLibrary\\steamapps\\common\\Unreal Tournament"},
       "Steam library \"F:\\Unplugged\": no such folder, passed over"},
      {"a damaged manifest",
       [](Copies& c) {
         c.Steam();
         // The installdir is complete and the game is in place; only the last brace is missing. A
         // manifest that does not parse as a whole is not used in part.
         c.fs.AddFile(std::string(kSteamFolder) + "\\steamapps\\appmanifest_13240.acf",
                      "\"AppState\" { \"installdir\" \"Unreal Tournament\"");
         c.Game(std::string(kSteamFolder) + "\\steamapps\\common\\Unreal Tournament");
       },
       {},
       "a block without its closing brace"},
      {"another app's manifest",
       [](Copies& c) {
         c.Steam();
         // Everything but the number inside fits the game, so the number alone must cause the
         // refusal.
         c.Manifest(kSteamFolder, "Unreal Tournament", "13210");
         c.Game(std::string(kSteamFolder) + "\\steamapps\\common\\Unreal Tournament");
       },
       {},
       "not the game's manifest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Copies copies;
    copies.fs.AddFolder("C:\\Start");
    c.setUp(copies);
    EXPECT_EQ(copies.Found(), c.found);
    if (*c.logged) {
      EXPECT_TRUE(copies.log.Contains(c.logged));
    }
  }
}

// A manifest is anyone's to write: its installdir is one folder's name, no more.
TEST(GameCopies, SteamsInstallDirNamesOneFolderBelowCommon) {
  // The names climb out, start at a root or a drive, or are empty. Windows drops a closing dot or
  // space, so "UT." would open UT under a name that was not compared, and a tab cannot stand in a
  // file's name.
  const char* refused[] = {"..\\..\\..\\Games\\UT",
                           "..",
                           "C:\\Games\\UT",
                           "C:Games",
                           "common\\..\\..\\UT",
                           "/Games/UT",
                           "",
                           "UT.",
                           "UT ",
                           "U\tT"};
  for (const char* installdir : refused) {
    SCOPED_TRACE(installdir);
    Copies copies;
    copies.Steam();
    copies.Game("C:\\Games\\UT");
    // With a game really in common\UT, a name such as "UT." cannot fail merely because nothing is
    // there. The log line checked below tells a refused name from a folder without the game.
    copies.Game("C:\\Program Files (x86)\\Steam\\steamapps\\common\\UT");
    copies.Manifest(kSteamFolder, installdir);
    EXPECT_EQ(copies.Found(), std::vector<std::string>{});
    EXPECT_TRUE(copies.log.Contains("not a folder's name, passed over"));
  }
}

// The original installer's key is the one the player's Windows relies on:
// a value of another type there is an error to show, not a copy to skip.
TEST(GameCopies, AWrongTypeInTheGamesOwnKeyIsAnError) {
  Copies copies;
  // A sound GOG copy is there to be found, so the exception shows that the error ends the lookup
  // and is not hidden by a later source.
  copies.Game("C:\\GOG Games\\UT");
  copies.Gog("C:\\GOG Games\\UT");
  copies.registry.Set(RootKey::LocalMachine, kInstalledApps, "Folder",
                      {fakes::ValueType::Dword, "1"}, RegistryView::Wow32);
  EXPECT_THROW(copies.Found(), platform::RegistryError);
}
