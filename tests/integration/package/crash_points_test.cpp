// The install, upgrades over an earlier version, a reinstall and a removal,
// each cut off at every moment it changes the disk (and, in a second pass,
// losing what was not flushed, as a power cut does, also once the run has
// ended); the next run must find the game exactly as before or exactly as
// after, byte for byte and attribute for attribute.
#include <functional>
#include <map>
#include <ostream>
#include <set>

#include <gtest/gtest.h>

#include "base/ini_document.h"
#include "base/umod_crc.h"
#include "integration/installed/installed_record.h"
#include "integration/package/install.h"
#include "integration/package/package_removal.h"
#include "integration/package/recovery.h"
#include "integration/package/transaction.h"
#include "platform/file_system.h"
#include "testing/support/umod_writer.h"
#include "tests/fakes/memory_file_system.h"
#include "tests/fakes/recording_log.h"

namespace {

using Outcome = integration::Recovery::Outcome;

constexpr const char* kGame = "C:\\Games\\UT";
constexpr const char* kPackage = "C:\\Setup\\OstvaneDemo.umod";

struct Snapshot {
  std::map<std::string, std::string> files;
  std::set<std::string> folders;
  std::map<std::string, std::uint32_t> attributes;
  bool operator==(const Snapshot& other) const {
    return files == other.files && folders == other.folders && attributes == other.attributes;
  }
  bool operator!=(const Snapshot& other) const { return !(*this == other); }
};

// What differs, for a failure's message.
std::ostream& operator<<(std::ostream& out, const Snapshot& s) {
  for (const auto& [path, content] : s.files)
    out << "\n  " << path << " (" << content.size() << " bytes)";
  for (const auto& folder : s.folders) out << "\n  " << folder << "\\";
  for (const auto& [path, attributes] : s.attributes)
    out << "\n  " << path << " (attributes " << attributes << ")";
  return out;
}

Snapshot Take(const fakes::MemoryFileSystem& fs) {
  return {fs.FilesBelow(kGame), fs.FoldersBelow(kGame), fs.AttributesBelow(kGame)};
}

// An earlier version: other bytes in the same files, and one file the
// newer version no longer ships.
std::string EarlierPackage() {
  auto files = testsupport::DemoPackageFiles();
  files[0].content = "Quellfront:Ostvane code, version 99";
  for (auto& file : files)
    if (file.name == "System\\Manifest.ini") {
      std::string& text = file.content;
      text.replace(text.find("Version=100"), 11, "Version=99");
      text.replace(text.find("File=(Src=System\\Kallomere.ini)"), 31,
                   "File=(Src=System\\Kallomere.ini)\r\nFile=(Src=Maps\\OST-Old.unr)\r\n"
                   "AddIni=System\\UnrealTournament.ini,Engine.GameEngine.ServerPackages=OstOld");
    }
  files.push_back({"Maps\\OST-Old.unr", std::string(2000, 'o')});
  return testsupport::WriteUmod(files);
}

fakes::MemoryFileSystem Game() {
  fakes::MemoryFileSystem fs;
  fs.AddFolder(std::string(kGame) + "\\Maps");
  fs.AddFile(std::string(kGame) + "\\System\\UnrealTournament.exe", "the game");
  fs.AddFile(std::string(kGame) + "\\System\\Manifest.ini",
             "[Setup]\r\nProduct=UnrealTournament\r\nGroup=UnrealTournament\r\n\r\n"
             "[RefCounts]\r\nFile:System\\UnrealTournament.exe=1\r\n");
  // The player's settings, in the encoding the game wrote them.
  fs.AddFile(std::string(kGame) + "\\System\\UnrealTournament.ini",
             "[Engine.GameEngine]\r\nServerPackages=Botpack\r\n; the player's note: caf\xe9\r\n");
  fs.AddFile(kPackage, testsupport::DemoPackage());
  return fs;
}

// What this program records of an install, as its uninstaller keeps it: of
// the last install, and of the one that stood before the run that is cut.
integration::InstalledGame recorded, recordedBefore;

bool Install(fakes::MemoryFileSystem& fs, const std::string& package,
             const integration::InstalledGame* previous = nullptr) {
  fakes::RecordingLog log;
  integration::OpenedPackage opened;
  if (!integration::OpenPackage(fs, package, opened, log, false).empty()) return false;
  integration::InstallResult result =
      integration::InstallPackage(fs, opened, kGame, log, nullptr, previous);
  recorded = {
      "key",      kGame,        opened.plan.product, opened.plan.version, opened.plan.caption,
      "20261215", result.files, result.iniLines};
  return result.ok;
}

struct Scenario {
  const char* name;
  std::function<void(fakes::MemoryFileSystem&)> before;  // what stands there already
  std::function<void(fakes::MemoryFileSystem&)> run;     // the run that is cut off
  std::function<void(const Snapshot&)> after = nullptr;  // what the whole run must leave
};

constexpr std::uint32_t kReadOnly = platform::kReadOnlyAttribute;
const std::string kIni = "c:\\games\\ut\\system\\unrealtournament.ini";

// The player protects the game's settings: read-only (and hidden, as some do).
void ProtectIni(fakes::MemoryFileSystem& fs) {
  fs.SetAttributesOf(std::string(kGame) + "\\System\\UnrealTournament.ini", kReadOnly | 0x2);
}

// A package that ships an ini file of its own and edits it too.
std::string ShipsAndEditsPackage() {
  auto files = testsupport::DemoPackageFiles();
  for (auto& file : files)
    if (file.name == "System\\Manifest.ini")
      file.content.replace(file.content.find("Folder=Ostvane"), 0,
                           "AddIni=System\\Kallomere.ini,URL.Name=Player\r\n");
  return testsupport::WriteUmod(files);
}

std::vector<Scenario> Scenarios() {
  auto install = [](fakes::MemoryFileSystem& fs) { Install(fs, kPackage); };
  return {
      {"a first install", [](fakes::MemoryFileSystem&) {}, install},
      {"an upgrade over an earlier version",
       [](fakes::MemoryFileSystem& fs) {
         fs.AddFile("C:\\Old\\OstvaneDemo.umod", EarlierPackage());
         ASSERT_TRUE(Install(fs, "C:\\Old\\OstvaneDemo.umod"));
       },
       install},
      {"a reinstall over a file the player broke",
       [](fakes::MemoryFileSystem& fs) {
         ASSERT_TRUE(Install(fs, kPackage));
         fs.RemoveFile(std::string(kGame) + "\\System\\OstvaneDemo.u");
         fs.AddFile(std::string(kGame) + "\\System\\OstvaneDemo.u", "broken");
       },
       install},
      // The earlier version's file the new one lacks goes in the same change.
      {"an upgrade over an earlier version this program recorded",
       [](fakes::MemoryFileSystem& fs) {
         fs.AddFile("C:\\Old\\OstvaneDemo.umod", EarlierPackage());
         ASSERT_TRUE(Install(fs, "C:\\Old\\OstvaneDemo.umod"));
         recordedBefore = recorded;
       },
       [](fakes::MemoryFileSystem& fs) {
         const integration::InstalledGame earlier = recordedBefore;
         Install(fs, kPackage, &earlier);
       }},
      // The earlier version's map is another product's too: it stays, counted
      // once less; its ini line goes, the player's protected ini stays so.
      {"an upgrade over a counted file and a read-only ini",
       [](fakes::MemoryFileSystem& fs) {
         ProtectIni(fs);
         fs.AddFile("C:\\Old\\OstvaneDemo.umod", EarlierPackage());
         ASSERT_TRUE(Install(fs, "C:\\Old\\OstvaneDemo.umod"));
         recordedBefore = recorded;
         std::string record = fs.Content(std::string(kGame) + "\\System\\Manifest.ini");
         record.replace(record.find("File:Maps\\OST-Old.unr=1"), 24, "File:Maps\\OST-Old.unr=2");
         fs.RemoveFile(std::string(kGame) + "\\System\\Manifest.ini");
         fs.AddFile(std::string(kGame) + "\\System\\Manifest.ini",
                    record + "\r\n[OtherMod]\r\nCaption=Other\r\nFile=Maps\\OST-Old.unr\r\n");
       },
       [](fakes::MemoryFileSystem& fs) {
         const integration::InstalledGame earlier = recordedBefore;
         Install(fs, kPackage, &earlier);
       },
       [](const Snapshot& after) {
         EXPECT_EQ(after.files.count("c:\\games\\ut\\maps\\ost-old.unr"), 1u);
         auto record =
             base::IniDocument::Parse(after.files.at("c:\\games\\ut\\system\\manifest.ini"));
         EXPECT_EQ(record.Value("RefCounts", "File:Maps\\OST-Old.unr"), "1");
         const std::string& ini = after.files.at(kIni);
         EXPECT_EQ(ini.find("OstOld"), std::string::npos) << ini;
         EXPECT_NE(ini.find("ServerPackages=OstvaneDemo"), std::string::npos) << ini;
         EXPECT_EQ(after.attributes.at(kIni), kReadOnly | 0x2);
       }},
      {"a package that ships and edits one ini",
       [](fakes::MemoryFileSystem& fs) {
         fs.AddFile(std::string(kGame) + "\\System\\Kallomere.ini", "[URL]\r\nMap=Old.unr\r\n");
         fs.AddFile("C:\\Other\\OstvaneDemo.umod", ShipsAndEditsPackage());
       },
       [](fakes::MemoryFileSystem& fs) { Install(fs, "C:\\Other\\OstvaneDemo.umod"); },
       [](const Snapshot& after) {
         EXPECT_EQ(after.files.at("c:\\games\\ut\\system\\kallomere.ini"),
                   "[URL]\r\nMap=OST-Kallomere.unr\r\nName=Player\r\n");
       }},
      {"a removal", [](fakes::MemoryFileSystem& fs) { ASSERT_TRUE(Install(fs, kPackage)); },
       [](fakes::MemoryFileSystem& fs) {
         fakes::RecordingLog log;
         integration::RemoveInstalledPackage(fs, kGame, log);
       }},
      // No package: the files by their recorded sums, the ini line taken back.
      {"a removal by this program's own record",
       [](fakes::MemoryFileSystem& fs) {
         ASSERT_TRUE(Install(fs, kPackage));
         recordedBefore = recorded;
       },
       [](fakes::MemoryFileSystem& fs) {
         const integration::InstalledGame installed = recordedBefore;
         fakes::RecordingLog log;
         integration::RemoveRecordedPackage(fs, installed, kGame, log);
       }},
      // Read-only: the player's protected ini, and the mod's files as a CD
      // leaves them; the removal takes them as any other.
      {"a removal of read-only files from a read-only ini",
       [](fakes::MemoryFileSystem& fs) {
         ProtectIni(fs);
         ASSERT_TRUE(Install(fs, kPackage));
         for (const char* file : {"\\System\\OstvaneDemo.u", "\\Maps\\OST-Kallomere.unr"})
           fs.SetAttributesOf(std::string(kGame) + file, kReadOnly);
         recordedBefore = recorded;
       },
       [](fakes::MemoryFileSystem& fs) {
         const integration::InstalledGame installed = recordedBefore;
         fakes::RecordingLog log;
         integration::RemoveRecordedPackage(fs, installed, kGame, log);
       },
       [](const Snapshot& after) {
         EXPECT_EQ(after.files.count("c:\\games\\ut\\system\\ostvanedemo.u"), 0u);
         EXPECT_EQ(after.files.count("c:\\games\\ut\\maps\\ost-kallomere.unr"), 0u);
         EXPECT_EQ(after.files.at(kIni).find("OstvaneDemo"), std::string::npos);
         EXPECT_EQ(after.attributes.at(kIni), kReadOnly | 0x2);
       }},
  };
}

}  // namespace

TEST(CrashPoints, TheNextRunFindsTheGameExactlyAsBeforeOrAsAfter) {
  for (const Scenario& scenario : Scenarios()) {
    SCOPED_TRACE(scenario.name);
    fakes::MemoryFileSystem start = Game();
    scenario.before(start);
    start.SettleWrites();  // an earlier run's files are long on the disk
    const Snapshot before = Take(start);
    fakes::MemoryFileSystem whole = start;
    whole.changes = 0;
    scenario.run(whole);
    const Snapshot after = Take(whole);
    const int changes = whole.changes;
    ASSERT_NE(before, after);
    ASSERT_GT(changes, 5);
    // The game's own entries outlive every run.
    auto record = base::IniDocument::Parse(after.files.at("c:\\games\\ut\\system\\manifest.ini"));
    EXPECT_EQ(record.Value("Setup", "Product"), "UnrealTournament");
    EXPECT_EQ(record.Value("RefCounts", "File:System\\UnrealTournament.exe"), "1");
    EXPECT_NE(after.files.at("c:\\games\\ut\\system\\unrealtournament.ini").find("caf\xe9\r\n"),
              std::string::npos);
    for (const auto& [path, content] : after.files)
      EXPECT_EQ(path.find(".ostvane-"), std::string::npos) << path << " is left over";
    if (scenario.after) scenario.after(after);

    for (bool powerCut : {false, true}) {
      // A power cut also just after the run has ended: what it wrote must be
      // on the disk by then.
      for (int cut = 0; cut < changes + (powerCut ? 1 : 0); ++cut) {
        SCOPED_TRACE((powerCut ? "power cut at change " : "killed at change ") +
                     std::to_string(cut));
        fakes::MemoryFileSystem fs = start;
        fs.changes = 0;
        fs.cutAt = cut;
        scenario.run(fs);
        ASSERT_EQ(fs.WasCut(), cut < changes);
        if (powerCut) fs.LoseUnflushedWrites();
        fs.Resume();

        fakes::RecordingLog log;
        integration::Recovery recovery = integration::RecoverInterruptedWork(fs, kGame, log);
        const Snapshot now = Take(fs);
        ASSERT_NE(recovery.outcome, Outcome::Failed) << recovery.message;
        EXPECT_TRUE(now == before || now == after) << now << "\nlog:" << [&] {
          std::string all;
          for (const auto& line : log.lines) all += "\n  " + line;
          return all;
        }();
        // The player is told which.
        if (recovery.outcome == Outcome::RolledBack) {
          EXPECT_EQ(now, before);
        }
        if (recovery.outcome == Outcome::Completed) {
          EXPECT_EQ(now, after);
        }
        // And a run after that finds nothing more to put right.
        EXPECT_EQ(integration::RecoverInterruptedWork(fs, kGame, log).outcome, Outcome::Nothing);
      }
    }
  }
}

TEST(CrashPoints, ARecoveryCutOffInTurnIsPutRightByTheNextRun) {
  for (const Scenario& scenario : Scenarios()) {
    SCOPED_TRACE(scenario.name);
    fakes::MemoryFileSystem start = Game();
    scenario.before(start);
    start.SettleWrites();
    const Snapshot before = Take(start);
    fakes::MemoryFileSystem whole = start;
    whole.changes = 0;
    scenario.run(whole);
    const Snapshot after = Take(whole);
    for (bool powerCut : {false, true}) {
      for (int cut = 0; cut < whole.changes; ++cut) {
        fakes::MemoryFileSystem interrupted = start;
        interrupted.changes = 0;
        interrupted.cutAt = cut;
        scenario.run(interrupted);
        if (powerCut) interrupted.LoseUnflushedWrites();
        interrupted.Resume();
        // The recovery itself cut off at each of its own changes.
        for (int again = 0;; ++again) {
          SCOPED_TRACE("run cut at change " + std::to_string(cut) + ", its recovery at " +
                       std::to_string(again) + (powerCut ? ", power cuts" : ""));
          fakes::MemoryFileSystem fs = interrupted;
          fakes::RecordingLog log;
          fs.changes = 0;
          fs.cutAt = again;
          integration::RecoverInterruptedWork(fs, kGame, log);
          if (!fs.WasCut()) break;
          if (powerCut) fs.LoseUnflushedWrites();
          fs.Resume();
          integration::Recovery recovery = integration::RecoverInterruptedWork(fs, kGame, log);
          ASSERT_NE(recovery.outcome, Outcome::Failed) << recovery.message;
          const Snapshot now = Take(fs);
          ASSERT_TRUE(now == before || now == after) << now;
        }
      }
    }
  }
}

namespace {

// A package of 30,000 small files whose names are long enough that its
// commit (names, sizes and CRCs) passes 4 MiB while its journal does not.
// (A kilobyte each: the install's copy slows with the files one chunk holds.)
std::string LargePackage() {
  auto files = testsupport::DemoPackageFiles();
  std::string lines;
  for (int i = 0; i < 30000; ++i) {
    std::string number = std::to_string(100000 + i).substr(1);
    std::string path = "Textures\\Ostvane Demo\\Set " + number.substr(0, 2) + "\\Texture " + number;
    path += std::string(116 - path.size(), 'x') + ".utx";
    files.push_back({path, "texture " + number + std::string(986, static_cast<char>(i))});
    lines += "File=(Src=" + path + ")\r\n";
  }
  for (auto& file : files)
    if (file.name == "System\\Manifest.ini") file.content += lines;
  return testsupport::WriteUmod(files);
}

}  // namespace

TEST(CrashPoints, APackageOfThirtyThousandFilesCutOffAmongItsRenamesIsPutRight) {
  fakes::MemoryFileSystem start = Game();
  start.AddFile("C:\\Setup\\Large\\OstvaneDemo.umod", LargePackage());
  start.SettleWrites();
  const Snapshot before = Take(start);
  // One run, its renames of the game's files (not of the journal's own)
  // counted: the disk as it stands when rename `cut` is asked for is the
  // disk of a run cut off there, since nothing after a cut changes it.
  // Halfway through, and at the last (the record's, after its old copy
  // went aside); a cut before any rename is the small package's test.
  const int kCuts[] = {15010, 30007};
  std::map<int, fakes::MemoryFileSystem> cutOff;
  fakes::MemoryFileSystem whole = start;
  int renames = 0;
  whole.refuseRename = [&](const std::string& from, const std::string&) {
    if (from.find("installostvane") != std::string::npos) return std::string();
    ++renames;
    for (int cut : kCuts)
      if (renames == cut) cutOff.emplace(cut, whole);
    return std::string();
  };
  ASSERT_TRUE(Install(whole, "C:\\Setup\\Large\\OstvaneDemo.umod"));
  const Snapshot after = Take(whole);
  ASSERT_EQ(renames, 30007);  // the last cut is the last rename

  for (auto& [cut, interrupted] : cutOff) {
    for (bool powerCut : {false, true}) {
      SCOPED_TRACE((powerCut ? "power cut at rename " : "killed at rename ") + std::to_string(cut));
      fakes::MemoryFileSystem fs = interrupted;
      fs.refuseRename = nullptr;
      if (powerCut) fs.LoseUnflushedWrites();
      fakes::RecordingLog log;
      integration::Recovery recovery = integration::RecoverInterruptedWork(fs, kGame, log);
      ASSERT_NE(recovery.outcome, Outcome::Failed) << recovery.message;
      const Snapshot now = Take(fs);
      const bool asBefore = now == before, asAfter = now == after;
      EXPECT_TRUE(asBefore || asAfter) << now.files.size() << " files";
      EXPECT_EQ(recovery.outcome, asAfter ? Outcome::Completed : Outcome::RolledBack);
      EXPECT_EQ(integration::RecoverInterruptedWork(fs, kGame, log).outcome, Outcome::Nothing);
    }
  }
}

TEST(CrashPoints, ANewFileWhoseTemporaryIsLostIsNotTakenAsInPlace) {
  // The install: the player's ini file's new content is taken away (a
  // virus scanner, say) once the commit is written. The old file still
  // stands in its place; the change must not be reported done over it.
  fakes::MemoryFileSystem fs = Game();
  const Snapshot before = Take(fs);
  const std::string ini = std::string(kGame) + "\\System\\UnrealTournament.ini";
  fs.refuseRename = [&](const std::string& from, const std::string&) {
    if (from.find("installostvane.commit") != std::string::npos)
      fs.RemoveFile(ini + ".ostvane-new");
    return std::string();
  };
  EXPECT_FALSE(Install(fs, kPackage));
  fs.refuseRename = nullptr;
  EXPECT_EQ(Take(fs), before);

  // Put right from a commit alone: in place only when it holds the
  // committed bytes.
  struct Case {
    const char* name;
    const char* inPlace;
    bool done;
  } cases[] = {
      {"the old content stands there", "the old content", false},
      {"the new content stands there, of another size", "the new content!", false},
      {"the new content stands there", "the new content", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::MemoryFileSystem game = Game();
    const std::string file = std::string(kGame) + "\\System\\Kallomere.ini";
    game.AddFile(file, c.inPlace);
    integration::Journal journal;
    journal.operation = "install";
    journal.committed = true;
    integration::JournalEntry entry;
    entry.path = "System\\Kallomere.ini";
    entry.size = 15;
    entry.crc = ~integration::ContentCrc(base::kUmodCrcStart, "the new content", 15);
    journal.entries.push_back(entry);
    fakes::RecordingLog log;
    std::string failure;
    EXPECT_EQ(integration::RollForward(game, kGame, journal, log, failure), c.done) << failure;
    EXPECT_EQ(game.Content(file), c.inPlace);
    // Not done: nothing marks it so either.
    EXPECT_FALSE(!c.done && game.FileExists(std::string(kGame) + "\\System\\InstallOstvane.done"));
  }
}

TEST(CrashPoints, AFileRemovedInPlaceAfterTheChangeIsWholeGoesOnlyAsItWasChecked) {
  // An upgrade cut off once its new files are in place (the done mark is
  // there), before it deleted the earlier version's map, which it leaves in
  // place until then, its content named in the commit. The player may have
  // put a map of theirs under that name since.
  const std::string map = std::string(kGame) + "\\Maps\\OST-Old.unr";
  const std::string earlier(2000, 'o');
  struct Case {
    const char* name;
    std::string inPlace;
    bool stays;
  } cases[] = {
      {"as the upgrade checked it", earlier, false},
      {"the player's own map since", "the player's own map", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::MemoryFileSystem fs = Game();
    fs.AddFile(map, c.inPlace);
    std::uint32_t crc = ~integration::ContentCrc(base::kUmodCrcStart, earlier.data(), 2000);
    std::string text =
        "InstallOstvane commit 1\noperation\tinstall\nproduct\tOstvaneDemo\n"
        "package\tC:\\Setup\\OstvaneDemo.umod\t7\nremove\tMaps\\OST-Old.unr\texisted\t2000\t" +
        std::to_string(crc) + "\n";
    std::uint32_t sum = ~integration::ContentCrc(base::kUmodCrcStart, text.data(), text.size());
    fs.AddFile(std::string(kGame) + "\\System\\InstallOstvane.commit",
               text + "end\t" + std::to_string(sum) + "\n");
    fs.AddFile(std::string(kGame) + "\\System\\InstallOstvane.done", "InstallOstvane\n");
    fakes::RecordingLog log;
    integration::Recovery recovery = integration::RecoverInterruptedWork(fs, kGame, log);
    EXPECT_EQ(recovery.outcome, Outcome::Completed) << recovery.message;
    EXPECT_EQ(fs.FileExists(map), c.stays);
    if (c.stays) {
      EXPECT_EQ(fs.Content(map), c.inPlace);
    }
    EXPECT_FALSE(fs.FileExists(std::string(kGame) + "\\System\\InstallOstvane.commit"));
  }
}
