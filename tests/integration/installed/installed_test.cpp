// Installed like a program: the entry among the installed programs, this
// program's own record and uninstaller, removal without the download,
// upgrades and going back a version.
#include <gtest/gtest.h>

#include "base/ini_document.h"
#include "cli/exit_codes.h"
#include "cli/silent_run.h"
#include "integration/installed/installed_record.h"
#include "integration/installed/registration.h"
#include "integration/installed/uninstall_entry.h"
#include "tests/wizard/wizard_test_fixture.h"

namespace {

using platform::RootKey;

constexpr const char* kGame = "C:\\Games\\UT";
// The command lines in these tests never name the package. Another version is offered by replacing
// the file at this path.
constexpr const char* kPackage = "C:\\Setup\\OstvaneDemo.umod";
// The per-user program folder: the uninstaller is copied here, and ReadInstalled finds the
// program's own records from here.
constexpr const char* kPrograms = "C:\\Users\\player\\AppData\\Local\\Programs\\Ostvane";

// The demo package at `version`, its code file's bytes marked by it, and
// with `extra` files beside the demo's.
std::string Version(const std::string& version, std::vector<testsupport::UmodFile> extra = {}) {
  // Returns the bytes of a package, not a path. The first demo file is the code file,
  // System\OstvaneDemo.u, and its content names the version, so a test can tell from the game
  // folder which version is in place.
  auto files = testsupport::DemoPackageFiles();
  files[0].content = "Quellfront:Ostvane code " + version;
  for (auto& file : files)
    if (file.name == "System\\Manifest.ini") {
      // The 11 characters replaced are "Version=100", so the demo manifest has to hold that text;
      // with it missing, find gives npos and replace throws.
      file.content.replace(file.content.find("Version=100"), 11, "Version=" + version);
      // Each extra line goes in just before "Folder=", behind the ones inserted earlier, so the
      // extras keep their order and follow the demo's own files. The upgrade test compares the
      // recorded list in that order.
      for (const auto& more : extra)
        file.content.insert(file.content.find("Folder="), "File=(Src=" + more.name + ")\r\n");
    }
  // Naming a file in the manifest is not enough: its bytes have to be in the package as well.
  files.insert(files.end(), extra.begin(), extra.end());
  return testsupport::WriteUmod(files);
}

class InstalledTest : public WizardTest {
 protected:
  // The game gets an ini file with one ServerPackages line of its own. Installing adds a second
  // line for the package, and removal has to take back that one and leave Botpack.
  InstalledTest() {
    InstallGame(kGame);
    sys.fileSystem.AddFile(std::string(kGame) + "\\System\\UnrealTournament.ini",
                           "[Engine.GameEngine]\r\nServerPackages=Botpack\r\n");
  }
  // Takes the same path as a real command line, from splitting the arguments to the exit code. The
  // /remove switch alone selects RunRemoval; without /silent that run still asks and reports in
  // boxes, which the tests answer through sys.dialogs.
  int Run(const std::string& commandLine) {
    cli::CommandLine line = cli::ParseCommandLine(cli::SplitArguments(commandLine), "C:\\");
    EXPECT_EQ(line.error, "");
    return line.remove ? cli::RunRemoval(line, sys.services) : cli::RunSilent(line, sys.services);
  }
  // Puts the package in place of the one before and installs it unattended into kGame. A test that
  // must look at the state between these two steps does them by hand instead.
  int Install(const std::string& package) {
    sys.fileSystem.RemoveFile(kPackage);
    sys.fileSystem.AddFile(kPackage, package);
    return Run("/silent /dir=C:\\Games\\UT");
  }
  // The key is derived from the game's folder, so installing into the same folder again reaches
  // the same entry.
  std::string EntryKey() {
    return std::string(integration::kUninstallKeys) + integration::InstalledKey(kGame);
  }
  const fakes::Value* Entry(const std::string& name) {
    return sys.registry.Get(RootKey::CurrentUser, EntryKey(), name);
  }
  std::string File(const std::string& relative) {
    return sys.fileSystem.Content(std::string(kGame) + "\\" + relative);
  }
  bool Exists(const std::string& relative) {
    return sys.fileSystem.FileExists(std::string(kGame) + "\\" + relative);
  }
};

}  // namespace

TEST_F(InstalledTest, TheEntryCarriesWhatTheListOfInstalledProgramsShows) {
  ASSERT_EQ(Install(Version("100")), cli::kDone);
  const std::string uninstaller = std::string(kPrograms) + "\\InstallOstvane.exe";
  // The uninstaller is a copy of the running program, whose content in the fake file system is
  // this text.
  EXPECT_EQ(sys.fileSystem.Content(uninstaller), "the program");
  struct Case {
    const char* name;
    fakes::ValueType type;
    // The fake registry holds a Dword as decimal text. EstimatedSize counts units of 1,024 bytes:
    // 3,057 / 1,024 is about 2.99, which rounds up to 3.
    std::string data;
  } cases[] = {
      {"DisplayName", fakes::ValueType::String, "Quellfront:Ostvane Demo (C:\\Games\\UT)"},
      {"DisplayVersion", fakes::ValueType::String, "100"},
      {"Publisher", fakes::ValueType::String, "The Ostvane team"},
      {"DisplayIcon", fakes::ValueType::String, uninstaller + ",0"},
      {"UninstallString", fakes::ValueType::String,
       "\"" + uninstaller + "\" /remove /dir=\"C:\\Games\\UT\""},
      {"QuietUninstallString", fakes::ValueType::String,
       "\"" + uninstaller + "\" /remove /dir=\"C:\\Games\\UT\" /silent"},
      {"InstallLocation", fakes::ValueType::String, kGame},
      {"EstimatedSize", fakes::ValueType::Dword, "3"},  // 3,057 bytes, rounded up
      {"NoModify", fakes::ValueType::Dword, "1"},
      {"NoRepair", fakes::ValueType::Dword, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fakes::Value* value = Entry(c.name);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->type, c.type);
    EXPECT_EQ(value->data, c.data);
  }
  // The date depends on the day of the run, so it stands outside the table and is compared with
  // the function that makes it, and its length is checked as well.
  const fakes::Value* date = Entry("InstallDate");
  ASSERT_NE(date, nullptr);
  EXPECT_EQ(date->data, integration::TodayAsNumber());
  EXPECT_EQ(date->data.size(), 8u);

  // Installed again into the same game: one entry, updated; another game
  // gets its own.
  ASSERT_EQ(Install(Version("100")), cli::kDone);
  // The folder's name holds a space, so it is quoted on the command line below and must still
  // arrive as one argument.
  InstallGame("D:\\Other UT");
  ASSERT_EQ(Run("/silent /dir=\"D:\\Other UT\""), cli::kDone);
  auto games = integration::ReadInstalled(sys.fileSystem, kPrograms);
  // Three installs have run, two of them into kGame, so two records show that the repeated one
  // replaced its own.
  ASSERT_EQ(games.size(), 2u);
  EXPECT_NE(games[0].key, games[1].key);
  // The folder is spelled in lower case and with a closing backslash here, yet must give the key
  // the install wrote: neither letter case nor that backslash may lead to a second entry.
  EXPECT_NE(sys.registry.Get(RootKey::CurrentUser,
                             std::string(integration::kUninstallKeys) +
                                 integration::InstalledKey("d:\\other ut\\"),
                             "DisplayName"),
            nullptr);
}

// Windows lists no name longer than 259 characters, counted as UTF-16
// counts them: a longer one is cut to 256 and "...", between whole letters.
TEST(UninstallEntry, ALongNameIsCutBetweenWholeCharacters) {
  // Repeats the whole byte sequence of one character, so the expected texts never hold part of
  // one.
  auto times = [](const std::string& letter, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += letter;
    return s;
  };
  const std::string cyrillic = "\xD0\x96";         // Ж, two bytes
  const std::string cjk = "\xE6\xBC\xA2";          // 漢, three bytes
  const std::string deseret = "\xF0\x90\x90\x80";  // 𐐀, two UTF-16 units
  // "Demo (C:\" and ")" take ten characters around the folder's letters.
  struct Case {
    std::string folderLetters;
    std::string shown;
  } cases[] = {
      {times("a", 249), "Demo (C:\\" + times("a", 249) + ")"},
      {times("a", 250), "Demo (C:\\" + times("a", 247) + "..."},
      {times(cyrillic, 249), "Demo (C:\\" + times(cyrillic, 249) + ")"},
      {times(cyrillic, 250), "Demo (C:\\" + times(cyrillic, 247) + "..."},
      {times(cjk, 300), "Demo (C:\\" + times(cjk, 247) + "..."},
      {times(deseret, 124) + "a", "Demo (C:\\" + times(deseret, 124) + "a)"},
      {times(deseret, 200), "Demo (C:\\" + times(deseret, 123) + "..."},
  };
  // EntryValues is asked directly, so no install or registry is involved. If it gave no
  // DisplayName, shown would stay empty and the comparison would fail.
  for (const Case& c : cases) {
    integration::InstalledGame game;
    game.caption = "Demo";
    game.gameDir = "C:\\" + c.folderLetters;
    std::string shown;
    for (const auto& value : integration::EntryValues(game, "C:\\u.exe"))
      if (value.name == "DisplayName") shown = value.text;
    EXPECT_EQ(shown, c.shown) << c.folderLetters;
  }
}

TEST_F(InstalledTest, RemovalWorksFromTheOwnRecordAloneAndTheUninstallerGoesLast) {
  ASSERT_EQ(Install(Version("100")), cli::kDone);
  // The download folder is gone; the player changed one file since.
  sys.fileSystem.RemoveFile(kPackage);
  // The map is replaced by other bytes under the same name, so it no longer matches what the
  // install recorded and counts as the player's file.
  sys.fileSystem.RemoveFile(std::string(kGame) + "\\Maps\\OST-Kallomere.unr");
  sys.fileSystem.AddFile(std::string(kGame) + "\\Maps\\OST-Kallomere.unr", "the player's map");
  const std::string uninstaller = std::string(kPrograms) + "\\InstallOstvane.exe";
  // From here on the running program is the installed uninstaller itself. Windows does not let a
  // running program delete its own file, which is why the copy in the temporary folder is needed.
  sys.fileSystem.SetProgramFolder(std::string(kPrograms) + "\\");

  sys.dialogs.answers = {platform::BoxAnswer::Yes};
  EXPECT_EQ(Run("/remove /dir=C:\\Games\\UT"), cli::kTaskFailed);  // a changed file stays
  // The first box asks before anything is removed, the second reports what was done and what was
  // kept.
  ASSERT_EQ(sys.dialogs.shown.size(), 2u);
  EXPECT_EQ(sys.dialogs.shown[0].text,
            "Remove Quellfront:Ostvane Demo version 100 from C:\\Games\\UT: its files, the Ostvane "
            "shortcuts and the saved game registration ? ");
  EXPECT_FALSE(Exists("System\\OstvaneDemo.u"));
  EXPECT_FALSE(Exists("System\\Kallomere.ini"));
  EXPECT_EQ(File("Maps\\OST-Kallomere.unr"), "the player's map");
  EXPECT_NE(sys.dialogs.shown[1].text.find("Kept, changed since this program installed them:"),
            std::string::npos);
  // The line the install added is taken back; the game's record keeps its own.
  EXPECT_EQ(File("System\\UnrealTournament.ini"),
            "[Engine.GameEngine]\r\nServerPackages=Botpack\r\n");
  // The package's section stays in the game's record as long as one of its files does, and lists
  // that file alone.
  auto record = base::IniDocument::Parse(File("System\\Manifest.ini"));
  EXPECT_EQ(record.Value("Setup", "Product"), "UnrealTournament");
  EXPECT_EQ(record.Values("OstvaneDemo", "File"),
            std::vector<std::string>{"Maps\\OST-Kallomere.unr"});
  // The entry and the record are gone; the uninstaller, running, is left to
  // a copy in the temporary folder, started to remove it once it has ended.
  EXPECT_FALSE(sys.registry.HasKey(RootKey::CurrentUser, EntryKey()));
  EXPECT_TRUE(integration::ReadInstalled(sys.fileSystem, kPrograms).empty());
  ASSERT_EQ(sys.shell.opened.size(), 1u);
  const std::string helper = sys.fileSystem.TempFolder() + integration::kCleanupName;
  EXPECT_EQ(sys.shell.opened[0].file, helper);
  // The path is quoted because it may hold spaces; without the quotes it would reach the copy as
  // several arguments.
  EXPECT_EQ(sys.shell.opened[0].parameters, "/cleanup=\"" + uninstaller + "\"");
  EXPECT_TRUE(sys.fileSystem.FileExists(helper));

  // That copy removes the uninstaller and its folder, and nothing else.
  platform::NullLog log;
  // The path comes from a command line, so one that does not name the uninstaller must be refused.
  // This is tried while the uninstaller still exists, so the refusal cannot come from there being
  // nothing left to remove.
  EXPECT_FALSE(integration::CleanUpUninstaller(
      sys.fileSystem, sys.shell, std::string(kGame) + "\\System\\Manifest.ini", [] {}, log));
  EXPECT_TRUE(Exists("System\\Manifest.ini"));
  EXPECT_TRUE(integration::CleanUpUninstaller(
      sys.fileSystem, sys.shell, uninstaller, [] {}, log));
  EXPECT_FALSE(sys.fileSystem.FileExists(uninstaller));
  EXPECT_FALSE(sys.fileSystem.FolderExists(kPrograms));
}

TEST_F(InstalledTest, AfterTheGamesOwnInstallerRemovedItNothingIsLeftAndThatIsNoFailure) {
  // Read before the install, so it is the game's record without a trace of the package; it is put
  // back below to play the game's installer.
  const std::string gameRecord = File("System\\Manifest.ini");
  ASSERT_EQ(Install(Version("100")), cli::kDone);
  // The game's installer takes the package out: its files and its lines.
  for (const char* file :
       {"System\\OstvaneDemo.u", "Maps\\OST-Kallomere.unr", "System\\Kallomere.ini"})
    sys.fileSystem.RemoveFile(std::string(kGame) + "\\" + file);
  // What remains of the package in the record is a section heading without files.
  sys.fileSystem.RemoveFile(std::string(kGame) + "\\System\\Manifest.ini");
  sys.fileSystem.AddFile(std::string(kGame) + "\\System\\Manifest.ini",
                         gameRecord + "\r\n[OstvaneDemo]\r\n");
  sys.fileSystem.RemoveFile(std::string(kGame) + "\\System\\UnrealTournament.ini");
  sys.fileSystem.AddFile(std::string(kGame) + "\\System\\UnrealTournament.ini",
                         "[Engine.GameEngine]\r\nServerPackages=Botpack\r\n");
  sys.fileSystem.RemoveFile(kPackage);
  // Taken after the game's installer has done its part. The removal must leave both the names and
  // the contents below the game as they are, and still drop the stale entry.
  const auto before = sys.fileSystem.FilesBelow(kGame);
  EXPECT_EQ(Run("/remove /silent /dir=C:\\Games\\UT"), cli::kDone);
  EXPECT_EQ(sys.fileSystem.FilesBelow(kGame), before);
  EXPECT_TRUE(sys.log.Contains("nothing of OstvaneDemo left in \"C:\\Games\\UT\""));
  EXPECT_FALSE(sys.registry.HasKey(RootKey::CurrentUser, EntryKey()));
}

// The first version brings two maps that the second no longer has. One stays as installed and the
// other is edited, so the upgrade has to tell them apart by their content.
TEST_F(InstalledTest, AnUpgradeLeavesExactlyTheNewVersion) {
  ASSERT_EQ(Install(Version("100", {{"Maps\\OST-Old.unr", "old map"},
                                    {"Maps\\OST-Edited.unr", "to be edited"}})),
            cli::kDone);
  sys.fileSystem.RemoveFile(std::string(kGame) + "\\Maps\\OST-Edited.unr");
  sys.fileSystem.AddFile(std::string(kGame) + "\\Maps\\OST-Edited.unr", "the player's edit");

  ASSERT_EQ(Install(Version("101", {{"System\\OstvaneNew.u", "new code"}})), cli::kDone);
  EXPECT_EQ(File("System\\OstvaneDemo.u"), "Quellfront:Ostvane code 101");
  EXPECT_EQ(File("System\\OstvaneNew.u"), "new code");
  EXPECT_FALSE(Exists("Maps\\OST-Old.unr"));                     // unchanged: gone
  EXPECT_EQ(File("Maps\\OST-Edited.unr"), "the player's edit");  // changed: kept
  auto record = base::IniDocument::Parse(File("System\\Manifest.ini"));
  EXPECT_EQ(record.Value("OstvaneDemo", "Version"), "101");
  // The edited map stays on disk but leaves the record: from now on it is the player's, and a
  // later removal will not count it.
  EXPECT_EQ(record.Values("OstvaneDemo", "File"),
            (std::vector<std::string>{"System\\OstvaneDemo.u", "Maps\\OST-Kallomere.unr",
                                      "System\\Kallomere.ini", "System\\OstvaneNew.u"}));
  // A missing key reads as an empty text, so these two lines check that neither dropped map keeps
  // a reference count.
  EXPECT_EQ(record.Value("RefCounts", "File:Maps\\OST-Old.unr"), "");
  EXPECT_EQ(record.Value("RefCounts", "File:Maps\\OST-Edited.unr"), "");
  // Two groups, as after a first install; registering the package a second time would make three.
  EXPECT_EQ(record.Values("Setup", "Group").size(), 2u);
  // One entry, showing the new version; the own record lists the new files only.
  EXPECT_EQ(Entry("DisplayVersion")->data, "101");
  auto games = integration::ReadInstalled(sys.fileSystem, kPrograms);
  ASSERT_EQ(games.size(), 1u);
  // The demo's three files and OstvaneNew.u.
  EXPECT_EQ(games[0].files.size(), 4u);
  EXPECT_EQ(games[0].iniLines.size(), 1u);  // the ServerPackages line, once

  // The same version again: a repair.
  sys.fileSystem.RemoveFile(std::string(kGame) + "\\System\\OstvaneNew.u");
  ASSERT_EQ(Install(Version("101", {{"System\\OstvaneNew.u", "new code"}})), cli::kDone);
  EXPECT_EQ(File("System\\OstvaneNew.u"), "new code");
}

TEST_F(InstalledTest, AnEarlierFileTheRecordListsTwiceGoesOnce) {
  ASSERT_EQ(Install(Version("100", {{"Maps\\OST-Old.unr", "old map"}})), cli::kDone);
  // The record, which a player or another tool may write, lists it again
  // as spelled otherwise.
  std::string record = File("System\\Manifest.ini");
  // Windows compares file names without regard to case, so both lines mean one file. Once it is
  // removed for the first line, the second finds nothing there, and the upgrade has to go through
  // all the same.
  record.insert(record.find("File=Maps\\OST-Old.unr"), "File=MAPS\\ost-old.UNR\r\n");
  sys.fileSystem.RemoveFile(std::string(kGame) + "\\System\\Manifest.ini");
  sys.fileSystem.AddFile(std::string(kGame) + "\\System\\Manifest.ini", record);

  ASSERT_EQ(Install(Version("101")), cli::kDone);
  EXPECT_FALSE(Exists("Maps\\OST-Old.unr"));
  auto after = base::IniDocument::Parse(File("System\\Manifest.ini"));
  EXPECT_EQ(after.Value("OstvaneDemo", "Version"), "101");
  EXPECT_EQ(after.Value("RefCounts", "File:Maps\\OST-Old.unr"), "");
}

TEST_F(InstalledTest, GoingBackAVersionIsThePlayersChoice) {
  ASSERT_EQ(Install(Version("101")), cli::kDone);
  const auto before = sys.fileSystem.FilesBelow(kGame);
  // Done by hand because Install would run at once, while the registry writes of the first install
  // have to be cleared before the run under test.
  sys.fileSystem.RemoveFile(kPackage);
  sys.fileSystem.AddFile(kPackage, Version("100"));
  sys.registry.writes.clear();
  // Unattended: refused with its own exit code, nothing written.
  EXPECT_EQ(Run("/silent /dir=C:\\Games\\UT"), cli::kOlderVersion);
  EXPECT_EQ(sys.fileSystem.FilesBelow(kGame), before);
  EXPECT_TRUE(sys.registry.writes.empty());

  // The wizard asks, No by default: No keeps the newer version.
  for (platform::BoxAnswer answer : {platform::BoxAnswer::No, platform::BoxAnswer::Yes}) {
    SCOPED_TRACE(answer == platform::BoxAnswer::Yes ? "Yes" : "No");
    sys.dialogs.shown.clear();
    // The first answer is for the question about the older version, the second for a box that may
    // follow it.
    sys.dialogs.answers = {answer, platform::BoxAnswer::Ok};
    form.reset();
    ReachOptions(kGame);
    Next();
    Next();
    ASSERT_FALSE(sys.dialogs.shown.empty());
    EXPECT_EQ(sys.dialogs.shown[0].text,
              "OstvaneDemo.umod holds version 100 of Quellfront:Ostvane Demo, older than version "
              "101 in C:\\Games\\UT. Install the older version over it?");
    EXPECT_TRUE(sys.dialogs.shown[0].defaultNo);
    EXPECT_EQ(File("System\\OstvaneDemo.u"), answer == platform::BoxAnswer::Yes
                                                 ? "Quellfront:Ostvane code 100"
                                                 : "Quellfront:Ostvane code 101");
  }
}

TEST_F(InstalledTest, RemovalGoesByTheRecordWhateverIsLeftOfTheGame) {
  // States of the game at the time of removal. They overlap: except where the folder is gone, the
  // game's two programs are deleted in every state, so a removal that first looked for a working
  // game would fail in all of them.
  enum Left { kNoPrograms, kNoGameRecord, kFileInUse, kFolderGone, kParentGone };
  struct Case {
    const char* name;
    Left left;
    const char* dir;
    int exitCode;
    bool listed;       // the entry and the own record stay
    const char* said;  // in the report
  } cases[] = {
      {"the game's programs gone, the mod's files there", kNoPrograms, "C:\\Games\\UT", cli::kDone,
       false, "\r\nC:\\Games\\UT\\System\\OstvaneDemo.u"},
      {"its System folder named", kNoPrograms, "C:\\Games\\UT\\System", cli::kDone, false,
       "\r\nC:\\Games\\UT\\System\\OstvaneDemo.u"},
      {"the game's own record gone too", kNoGameRecord, "C:\\Games\\UT", cli::kDone, false,
       "\r\nC:\\Games\\UT\\System\\OstvaneDemo.u"},
      {"a file that cannot be removed", kFileInUse, "C:\\Games\\UT", cli::kTaskFailed, true,
       "The entry among the installed programs stays, so that the removal can be run again."},
      {"the folder gone entirely", kFolderGone, "C:\\Games\\UT", cli::kDone, false,
       "C:\\Games\\UT is no longer there: nothing was left in it to remove."},
      {"the folder out of reach", kParentGone, "C:\\Games\\UT", cli::kTaskFailed, true,
       "C:\\Games\\UT: it cannot be reached"},
  };
  // Empties the folder before removing it, with the files in its subfolders included.
  auto erase = [&](const std::string& folder) {
    for (const auto& [file, content] : sys.fileSystem.FilesBelow(folder))
      sys.fileSystem.RemoveFile(file);
    sys.fileSystem.RemoveFolder(folder);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to come before erase, since a file still marked as in use from the case before could not
    // be removed.
    sys.fileSystem.filesInUse.clear();
    // Each case starts from a fresh game. An entry left by a case that failed needs no clearing:
    // the next install has the same key and takes it over, so the count of records stays at one.
    erase("C:\\Games");
    InstallGame(kGame);
    sys.fileSystem.AddFile(std::string(kGame) + "\\System\\UnrealTournament.ini",
                           "[Engine.GameEngine]\r\nServerPackages=Botpack\r\n");
    ASSERT_EQ(Install(Version("100")), cli::kDone);
    // What the player's half-deleting or moving left.
    if (c.left == kFolderGone) erase(kGame);
    if (c.left == kParentGone) erase("C:\\Games");
    if (c.left != kFolderGone && c.left != kParentGone)
      for (const char* exe : {"System\\UnrealTournament.exe", "System\\Unreal.exe"})
        sys.fileSystem.RemoveFile(std::string(kGame) + "\\" + exe);
    if (c.left == kNoGameRecord)
      sys.fileSystem.RemoveFile(std::string(kGame) + "\\System\\Manifest.ini");
    if (c.left == kFileInUse) sys.fileSystem.filesInUse = {"OST-Kallomere.unr"};

    sys.dialogs.shown.clear();
    sys.dialogs.answers = {platform::BoxAnswer::Yes};
    EXPECT_EQ(Run(std::string("/remove /dir=\"") + c.dir + "\""), c.exitCode);
    ASSERT_EQ(sys.dialogs.shown.size(), 2u);
    const std::string& text = sys.dialogs.shown[1].text;
    EXPECT_NE(text.find(c.said), std::string::npos) << text;
    // A removal that can be repeated keeps both the entry and the record. This differs from a file
    // the player changed, which also ends in kTaskFailed but lets both go, since trying again
    // would not remove it.
    EXPECT_EQ(sys.registry.HasKey(RootKey::CurrentUser, EntryKey()), c.listed);
    EXPECT_EQ(integration::ReadInstalled(sys.fileSystem, kPrograms).size(), c.listed ? 1u : 0u);
    if (c.left == kFolderGone || c.left == kParentGone) continue;
    // With one file in use all three are still there, not just the one that is held: the failed
    // removal leaves the package whole. The ini line below follows the same rule.
    for (const char* file :
         {"System\\OstvaneDemo.u", "Maps\\OST-Kallomere.unr", "System\\Kallomere.ini"})
      EXPECT_EQ(Exists(file), c.listed) << file;
    EXPECT_EQ(
        File("System\\UnrealTournament.ini"),
        c.listed ? "[Engine.GameEngine]\r\nServerPackages=Botpack\r\nServerPackages=OstvaneDemo\r\n"
                 : "[Engine.GameEngine]\r\nServerPackages=Botpack\r\n");
  }
}

TEST_F(InstalledTest, AnElevatedRemovalThroughAJunctionTakesNothingThroughItAndIsNoSuccess) {
  ASSERT_EQ(Install(Version("100")), cli::kDone);
  // The player moved Maps to another drive and left a junction in its place.
  const std::string map = File("Maps\\OST-Kallomere.unr");
  sys.fileSystem.RemoveFile(std::string(kGame) + "\\Maps\\OST-Kallomere.unr");
  sys.fileSystem.RemoveFolder(std::string(kGame) + "\\Maps");
  sys.fileSystem.AddFile("D:\\Maps\\OST-Kallomere.unr", map);
  sys.fileSystem.AddLink(std::string(kGame) + "\\Maps", "D:\\Maps");
  // The fake follows the link, so the map is visible under its recorded path and cannot pass for a
  // missing file.
  ASSERT_TRUE(Exists("Maps\\OST-Kallomere.unr"));
  sys.privileges.elevated = true;
  EXPECT_EQ(Run("/remove /silent /dir=C:\\Games\\UT"), cli::kTaskFailed);
  EXPECT_EQ(sys.fileSystem.Content("D:\\Maps\\OST-Kallomere.unr"), map);
  // The record still counts the map, and the entry stays for another try.
  auto record = base::IniDocument::Parse(File("System\\Manifest.ini"));
  // The map is the file still recorded, so a later run knows what is left to do.
  EXPECT_EQ(record.Value("OstvaneDemo", "File"), "Maps\\OST-Kallomere.unr");
  EXPECT_TRUE(
      integration::RecordedGame(sys.fileSystem, sys.shell, kGame, integration::InstallForm::PerUser)
          .has_value());
  EXPECT_TRUE(sys.log.Contains("through a link, C:\\Games\\UT\\Maps"));
  // The player's own run may go where the player's junction leads.
  sys.privileges.elevated = false;
  EXPECT_EQ(Run("/remove /silent /dir=C:\\Games\\UT"), cli::kDone);
  EXPECT_FALSE(sys.fileSystem.FileExists("D:\\Maps\\OST-Kallomere.unr"));
}
