// Which copy of its ini files the game reads, and the package's lines put
// there and taken back from there: by the install, the removal, and after a
// run cut off at any change.
#include "integration/package/ini_store.h"

#include <gtest/gtest.h>

#include <functional>

#include "integration/installed/installed_record.h"
#include "integration/package/install.h"
#include "integration/package/package_removal.h"
#include "integration/package/recovery.h"
#include "testing/support/pe_writer.h"
#include "testing/support/umod_writer.h"
#include "tests/fakes/memory_file_system.h"
#include "tests/fakes/recording_log.h"

namespace {

using Outcome = integration::Recovery::Outcome;

// Runs the package's install and removal against an in-memory disk and compares whole files
// afterwards. Game builds that disk, Store works out from its program whether Windows redirects
// the game's writes, Install fills a record and Remove takes the same record to undo the work.
// Store must therefore be given a disk that already holds the game's program. The last test
// replays both operations on copies of one starting disk, stopping at a different change each
// time, and accepts just the states an uncut run begins and ends with.
constexpr const char* kLocal = "C:\\Users\\player\\AppData\\Local";
// The first entry is also the beginning of the second and of names such as "C:\Program Files
// Games". A match has to end at a folder boundary, which one of the cases below holds it to.
const std::vector<std::string> kVirtualized = {"C:\\Program Files", "C:\\Program Files (x86)",
                                               "C:\\Windows", "C:\\ProgramData"};

// The drive is dropped and the rest of the path kept, without a trailing backslash: "D:\Games\UT\"
// gives "Games\UT" below VirtualStore. A path with no drive, or with nothing after it, gives an
// empty string, which stands for no copy at all.
TEST(IniStore, TheCopyIsTheFolderBelowTheVirtualStoreWithoutItsDrive) {
  struct Case {
    const char* gameDir;
    const char* store;
  } cases[] = {
      {"C:\\Program Files (x86)\\Unreal Tournament",
       "C:\\Users\\player\\AppData\\Local\\VirtualStore\\Program Files (x86)\\Unreal Tournament"},
      {"D:\\Games\\UT\\", "C:\\Users\\player\\AppData\\Local\\VirtualStore\\Games\\UT"},
      {"\\\\server\\games\\UT", ""},  // a share is not virtualized
      {"C:\\", ""},
      {"UT", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gameDir);
    EXPECT_EQ(integration::VirtualStoreFolder(kLocal, c.gameDir), c.store);
  }
  // Without the player's local folder there is nothing to put the store below, so even a folder in
  // Program Files gives none.
  EXPECT_EQ(integration::VirtualStoreFolder("", "C:\\Program Files\\UT"), "");
}

// Three things must hold together: a 32-bit program, no execution level in its manifest, and a
// folder below one of kVirtualized. The asInvoker, 64-bit and "elsewhere" cases break one of them
// at a time, so a check that goes missing shows as its own failing case. A program that is absent
// or cannot be read counts as not virtualized.
TEST(IniStore, WindowsVirtualizesAn32BitProgramWithoutAnExecutionLevelInProgramFiles) {
  struct Case {
    const char* what;
    const char* gameDir;
    std::string program;  // empty: none there
    bool virtualized;
  } cases[] = {
      {"436: no manifest", "C:\\Program Files (x86)\\UT", testsupport::Game436Program(), true},
      {"436 in Program Files", "C:\\Program Files\\UT", testsupport::Game436Program(), true},
      {"436 in the folder's own spelling", "c:\\program files (x86)\\UT",
       testsupport::Game436Program(), true},
      {"a manifest without an execution level", "C:\\Program Files (x86)\\UT",
       testsupport::WritePe(false, "<assembly><dependency/></assembly>"), true},
      {"469: asInvoker", "C:\\Program Files (x86)\\UT", testsupport::Game469Program(), false},
      {"a 64-bit build", "C:\\Program Files\\UT", testsupport::WritePe(true, "", 1, 0), false},
      {"436 elsewhere", "C:\\Games\\UT", testsupport::Game436Program(), false},
      {"a folder named like Program Files", "C:\\Program Files Games\\UT",
       testsupport::Game436Program(), false},
      {"no program", "C:\\Program Files (x86)\\UT", "", false},
      {"a damaged program", "C:\\Program Files (x86)\\UT", "MZ and nothing else", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::MemoryFileSystem fs;
    const std::string program = std::string(c.gameDir) + "\\System\\UnrealTournament.exe";
    // The folder is there even when the program is not, so "no program" tests a missing file and
    // not a missing folder.
    fs.AddFolder(std::string(c.gameDir) + "\\System");
    if (!c.program.empty()) fs.AddFile(program, c.program);
    fakes::RecordingLog log;
    EXPECT_EQ(integration::Virtualized(fs, program, c.gameDir, kVirtualized, log), c.virtualized);
    EXPECT_FALSE(log.lines.empty());  // the log says why, either way
  }
}

constexpr const char* kGame = "C:\\Program Files (x86)\\UT";
// Written out by hand rather than taken from VirtualStoreFolder, so the expected paths do not
// depend on the function that Store uses to find them.
constexpr const char* kStore =
    "C:\\Users\\player\\AppData\\Local\\VirtualStore\\Program Files (x86)\\UT";
constexpr const char* kPackage = "C:\\Setup\\OstvaneDemo.umod";
const std::string kGameIni = std::string(kGame) + "\\System\\UnrealTournament.ini";
const std::string kStoreIni = std::string(kStore) + "\\System\\UnrealTournament.ini";
// This and kPlayers differ in the player's comment line alone. An exact comparison after the
// removal thus also notices one file's text ending up in the other. Both already have a
// ServerPackages line, so the package adds a second value to a key in use.
const std::string kTheirs = "[Engine.GameEngine]\r\nServerPackages=Botpack\r\n";
const std::string kPlayers = "[Engine.GameEngine]\r\nServerPackages=Botpack\r\n; the player's\r\n";

// Returned by value, so a test owns its disk and can copy it whole. Without `copy` the
// VirtualStore file is absent, and the game is left with the ini in its own folder.
fakes::MemoryFileSystem Game(const std::string& program, bool copy) {
  fakes::MemoryFileSystem fs;
  fs.AddFile(std::string(kGame) + "\\System\\UnrealTournament.exe", program);
  fs.AddFile(std::string(kGame) + "\\System\\Manifest.ini",
             "[Setup]\r\nProduct=UnrealTournament\r\nGroup=UnrealTournament\r\n");
  fs.AddFile(kGameIni, kTheirs);
  if (copy) fs.AddFile(kStoreIni, kPlayers);
  fs.AddFile(kPackage, testsupport::DemoPackage());
  return fs;
}

// Worked out anew from the program on the given disk at each call, as the install, the removal and
// the recovery all need the answer for the disk as it is then.
integration::IniStore Store(fakes::MemoryFileSystem& fs, fakes::RecordingLog& log) {
  gamefolder::GameLocation game{std::string(kGame) + "\\system", kGame, true, false};
  integration::IniStore store;
  store.folder = integration::VirtualStoreFolder(kLocal, kGame);
  store.top = integration::VirtualStoreTop(kLocal);
  store.virtualized = integration::Virtualized(fs, game.Executable(), kGame, kVirtualized, log);
  return store;
}

// The install as the last step runs it; what it recorded, for the removal.
bool Install(fakes::MemoryFileSystem& fs, integration::InstalledGame& recorded) {
  fakes::RecordingLog log;
  integration::OpenedPackage opened;
  // OpenPackage answers with the reason it failed, empty when it succeeded. On failure `recorded`
  // stays as the caller passed it.
  if (!integration::OpenPackage(fs, kPackage, opened, log, false).empty()) return false;
  integration::IniStore store = Store(fs, log);
  integration::StoreCopy copy{fs, store};
  integration::InstallResult result =
      integration::InstallPackage(fs, opened, kGame, log, nullptr, nullptr, &copy);
  // Filled in whether or not the install succeeded, so a caller must look at the returned value
  // before using the record.
  recorded = {"QuellfrontOstvane_0000ABCD", kGame,      opened.plan.product, opened.plan.version,
              opened.plan.caption,          "20261218", result.files,        result.iniLines};
  return result.ok;
}

// What the removal reports is dropped here; the tests judge it by the files it leaves.
void Remove(fakes::MemoryFileSystem& fs, const integration::InstalledGame& recorded) {
  fakes::RecordingLog log;
  integration::IniStore store = Store(fs, log);
  integration::RemoveRecordedPackage(fs, recorded, kGame, log, false, false, &store);
}

TEST(IniStore, TheLinesGoWhereTheGameReadsThemAndComeBackFromThere) {
  struct Case {
    const char* what;
    std::string program;
    bool copy;
    bool intoCopy;  // else into the game's folder
  } cases[] = {
      {"436 with a VirtualStore copy", testsupport::Game436Program(), true, true},
      {"436 without one: the game reads its folder's", testsupport::Game436Program(), false, false},
      {"469 with a stale copy: not read", testsupport::Game469Program(), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::MemoryFileSystem fs = Game(c.program, c.copy);
    integration::InstalledGame recorded;
    ASSERT_TRUE(Install(fs, recorded));
    // For 436 with a copy the edit belongs in kStoreIni and kGameIni must stay as it was; in the
    // other two cases it is the reverse.
    const std::string& edited = c.intoCopy ? kStoreIni : kGameIni;
    const std::string& untouched = c.intoCopy ? kGameIni : kStoreIni;
    EXPECT_NE(fs.Content(edited).find("ServerPackages=OstvaneDemo"), std::string::npos);
    // In the case without a copy there need not be a file to look into.
    if (fs.FileExists(untouched)) {
      EXPECT_EQ(fs.Content(untouched).find("OstvaneDemo"), std::string::npos);
    }
    ASSERT_EQ(recorded.iniLines.size(), 1u);
    EXPECT_EQ(recorded.iniLines[0].inStore, c.intoCopy);
    // The record says where, and reads back so.
    auto again = integration::ParseInstalled(integration::InstalledText({recorded}));
    ASSERT_EQ(again.size(), 1u);
    ASSERT_EQ(again[0].iniLines.size(), 1u);
    EXPECT_EQ(again[0].iniLines[0].inStore, c.intoCopy);
    // Nothing of the change is left in either folder.
    for (const char* folder : {kGame, kStore})
      for (const auto& [path, content] : fs.FilesBelow(folder))
        EXPECT_EQ(path.find("installostvane"), std::string::npos) << path;

    // The removal gets the record as parsed back from its text, not the one in memory. If the text
    // lost where a line was put, the wrong ini would be edited and the comparisons below would
    // fail.
    Remove(fs, again[0]);
    EXPECT_EQ(fs.Content(kGameIni), kTheirs);
    if (c.copy) {
      EXPECT_EQ(fs.Content(kStoreIni), kPlayers);
    }
    EXPECT_FALSE(fs.FileExists(std::string(kGame) + "\\System\\OstvaneDemo.u"));
  }
}

// An earlier version's line in the copy that the newer one no longer asks
// for goes from the copy, in the newer one's install.
TEST(IniStore, AnUpgradeTakesTheEarlierLinesBackFromTheCopy) {
  fakes::MemoryFileSystem fs = Game(testsupport::Game436Program(), true);
  auto files = testsupport::DemoPackageFiles();
  for (auto& file : files)
    if (file.name == "System\\Manifest.ini") {
      std::string& text = file.content;
      // The counts 11 and 26 are the lengths of the texts searched for, and must change with them.
      // Should the demo manifest stop containing either, replace throws std::out_of_range, so the
      // test cannot pass on an unchanged package.
      text.replace(text.find("Version=100"), 11, "Version=99");
      text.replace(text.find("ServerPackages=OstvaneDemo"), 26, "ServerPackages=OstOld");
    }
  fs.AddFile(kPackage, testsupport::WriteUmod(files));
  integration::InstalledGame earlier, now;
  ASSERT_TRUE(Install(fs, earlier));
  ASSERT_NE(fs.Content(kStoreIni).find("ServerPackages=OstOld"), std::string::npos);
  fs.AddFile(kPackage, testsupport::DemoPackage());
  fakes::RecordingLog log;
  integration::OpenedPackage opened;
  ASSERT_EQ(integration::OpenPackage(fs, kPackage, opened, log, false), "");
  integration::IniStore store = Store(fs, log);
  integration::StoreCopy copy{fs, store};
  // Called directly because Install passes null where this needs `earlier`, the record that tells
  // the newer install which lines to take back.
  ASSERT_TRUE(integration::InstallPackage(fs, opened, kGame, log, nullptr, &earlier, &copy).ok);
  // OstOld is gone, the player's comment is still there and the new line follows it at the end of
  // the section.
  EXPECT_EQ(fs.Content(kStoreIni), kPlayers + "ServerPackages=OstvaneDemo\r\n");
  EXPECT_EQ(fs.Content(kGameIni), kTheirs);
}

// Cut off at every change of the disk, the next run finds each folder whole:
// the game as before or after, the copy as before or after (the copy's
// change is made after the game's: the game after and the copy before is the
// one mix), and the player's copy never lost.
TEST(IniStore, ARunCutOffAnywhereLeavesEachFolderWhole) {
  // Shared by reference between the removal's two steps: `before` fills it and `run` reads it, so
  // they must be called in that order.
  integration::InstalledGame installed;
  struct Scenario {
    const char* name;
    std::function<void(fakes::MemoryFileSystem&)> before, run;
  } scenarios[] = {
      {"the install", [](fakes::MemoryFileSystem&) {},
       [](fakes::MemoryFileSystem& fs) {
         integration::InstalledGame ignored;
         Install(fs, ignored);
       }},
      {"the removal", [&](fakes::MemoryFileSystem& fs) { ASSERT_TRUE(Install(fs, installed)); },
       [&](fakes::MemoryFileSystem& fs) { Remove(fs, installed); }},
  };
  for (const auto& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    fakes::MemoryFileSystem start = Game(testsupport::Game436Program(), true);
    scenario.before(start);
    // The setup counts as safely on the disk. Otherwise a simulated power cut could also undo the
    // starting state, and neither expected result would fit.
    start.SettleWrites();
    auto gameBefore = start.FilesBelow(kGame), storeBefore = start.FilesBelow(kStore);
    fakes::MemoryFileSystem whole = start;
    // Counted from zero so that `changes` ends as the number of changes this run makes, without
    // those of the setup. It is the bound of the cut loop below.
    whole.changes = 0;
    scenario.run(whole);
    auto gameAfter = whole.FilesBelow(kGame), storeAfter = whole.FilesBelow(kStore);
    // Were before and after equal, the either-or checks below would pass without telling anything.
    ASSERT_NE(storeBefore, storeAfter);
    ASSERT_NE(gameBefore, gameAfter);
    for (bool powerCut : {false, true}) {
      for (int cut = 0; cut < whole.changes; ++cut) {
        SCOPED_TRACE((powerCut ? "power cut at change " : "killed at change ") +
                     std::to_string(cut));
        // A fresh copy for each cut keeps one interrupted run from affecting the next. The counter
        // starts at zero again so that `cutAt` means the same change as in the uncut run.
        fakes::MemoryFileSystem fs = start;
        fs.changes = 0;
        fs.cutAt = cut;
        scenario.run(fs);
        // A killed process leaves its finished writes with the system; a power cut also loses
        // those not yet flushed.
        if (powerCut) fs.LoseUnflushedWrites();
        // The disk has to accept changes again before the recovery can put anything right.
        fs.Resume();
        fakes::RecordingLog log;
        // As the next run puts them right: the game, then the copy.
        ASSERT_NE(integration::RecoverInterruptedWork(fs, kGame, log).outcome, Outcome::Failed);
        ASSERT_NE(integration::RecoverStore(fs, Store(fs, log), log).outcome, Outcome::Failed);
        auto game = fs.FilesBelow(kGame), store = fs.FilesBelow(kStore);
        EXPECT_TRUE(game == gameBefore || game == gameAfter);
        EXPECT_TRUE(store == storeBefore || store == storeAfter);
        // The copy changes only once the game's change is whole.
        if (store == storeAfter) {
          EXPECT_EQ(game, gameAfter);
        }
      }
    }
  }
}

}  // namespace
