// The package in the game the player chose: which road it takes, the own
// install whole or not at all, its record, and the last step of the wizard
// and of the unattended run.
#include "integration/package/delivery.h"
#include <algorithm>
#include <functional>
#include "base/texts.h"

#include "base/ini_document.h"
#include "base/umod_crc.h"
#include "cli/exit_codes.h"
#include "cli/silent_run.h"
#include "integration/installed/registration.h"
#include "integration/package/journal.h"
#include "tests/base/spoken_in.h"
#include "tests/wizard/wizard_test_fixture.h"

namespace {

using integration::DeliveryOutcome;
using platform::RegistryView;
using platform::RootKey;

// Spelled in mixed case here, but the fake disk hands paths back in lower case, so conditions on
// names passed to refuseRename must be written in lower case.
constexpr const char* kGame = "C:\\Games\\UT";
constexpr const char* kPackage = "C:\\Setup\\OstvaneDemo.umod";
constexpr const char* kInstallerKey = "Software\\Unreal Technology\\Installed Apps\\";

// Starts from a game with one ServerPackages line and the package on disk, and no key set for the
// game's installer. Unless a test calls RegisterFor or RegisterGame, Deliver therefore takes the
// program's own install and not the shell.
class PackageTest : public WizardTest {
 protected:
  PackageTest() {
    InstallGame(kGame);
    // The single Botpack line is what later counts build on: one install adds OstvaneDemo after
    // it, so ServerPackages has two values, and a second install must leave it at two.
    sys.fileSystem.AddFile(std::string(kGame) + "\\System\\UnrealTournament.ini",
                           "[Engine.GameEngine]\r\nServerPackages=Botpack\r\n");
    sys.fileSystem.AddFile(kPackage, testsupport::DemoPackage());
  }

  // The package beside the program, other bytes in its place.
  void ReplacePackage(const std::string& bytes) {
    sys.fileSystem.RemoveFile(kPackage);
    sys.fileSystem.AddFile(kPackage, bytes);
  }
  gamefolder::GameLocation Game(const std::string& root = kGame) {
    return {root + "\\system", root, true, true};
  }
  // Runs the whole delivery in one call. Tests that must look between the steps call ChooseRoad
  // and then InstallPrepared themselves. A progress callback that returns false stops the
  // delivery.
  integration::Delivery Deliver(const std::string& root = kGame,
                                const integration::InstallProgress& progress = nullptr) {
    return integration::DeliverPackage(sys.fileSystem, sys.registry, sys.shell, Game(root), sys.log,
                                       progress);
  }
  // The root and the view are parameters because the same Folder value leads to different roads
  // depending on where it stands: under LocalMachine in the Wow32 view it can lead to the shell,
  // in the other places tested it does not.
  void RegisterFor(const std::string& product, const std::string& folder, RootKey root,
                   RegistryView view) {
    sys.registry.Set(root, kInstallerKey + product, "Folder", {fakes::ValueType::String, folder},
                     view);
  }
  // Returns a copy of path and content, so two calls compare the game byte for byte. Folders and
  // attributes are not in it; a test that cares for an empty folder has to ask FolderExists as
  // well.
  std::map<std::string, std::string> GameFiles() { return sys.fileSystem.FilesBelow(kGame); }
  // A file that is not there reads as empty text, and several checks use that as the sign of
  // absence. Where an empty file is a valid result, ask FileExists instead.
  std::string File(const std::string& relative) {
    return sys.fileSystem.Content(std::string(kGame) + "\\" + relative);
  }
  // Page 4's Next with the worker held: the package read and checked, the
  // copy started and not yet run.
  void StartTheCopy() {
    // With the worker held, a job waits until Finish. The first job is the check of the package;
    // finishing it starts the copy, which is held in its turn, so the caller gets control with the
    // copy pending.
    sys.worker.hold = true;
    ReachOptions(kGame);
    Next();
    Next();
    sys.worker.Finish();
  }
  // The wizard from page 1 to its closing, which ends with the one box
  // that refuses a damaged package.
  void ExpectTheDamagedBoxAtTheEnd() {
    // Nothing is held here, so the second Next runs the check and the closing to their end before
    // it returns, and the box can be examined at once.
    ReachOptions(kGame);
    Next();
    Next();
    EXPECT_TRUE(Form().Closed());
    ASSERT_EQ(sys.dialogs.shown.size(), 1u);
    EXPECT_EQ(sys.dialogs.shown[0].text,
              "OstvaneDemo.umod is damaged or incomplete. Download it again.");
  }
  // Parses the file anew at each call. A document kept in a variable does not follow later
  // installs or removals and has to be read again after them.
  base::IniDocument Record() { return base::IniDocument::Parse(File("System\\Manifest.ini")); }
  // The package's own install, killed at the rename `cutHere` picks (given
  // the file being renamed); the disk answers again afterwards.
  void InstallKilledAt(const std::function<bool(const std::string& from)>& cutHere) {
    // Goes straight to OpenPackage and InstallPackage instead of through Deliver, so that the cut
    // falls within the install itself and leaves its journal files for the next run to find.
    integration::OpenedPackage opened;
    ASSERT_EQ(integration::OpenPackage(sys.fileSystem, kPackage, opened, sys.log), "");
    sys.fileSystem.refuseRename = [&](const std::string& from, const std::string&) {
      // Changes are numbered from zero, so setting the limit to the count reached so far makes the
      // rename now being asked for the first change that is lost. After 12 changes, cutAt becomes
      // 12 and changes 0 to 11 stand.
      if (cutHere(from)) sys.fileSystem.cutAt = sys.fileSystem.changes;
      // An empty string means the rename is not refused. The stop comes from cutAt, as for a
      // killed process, and not from an error the install could answer.
      return std::string();
    };
    integration::InstallPackage(sys.fileSystem, opened, kGame, sys.log);
    // The install's own result is not looked at; this proves that the picked rename was reached.
    // Without it a condition that matches nothing would leave a complete install and the test
    // would check the wrong state.
    ASSERT_TRUE(sys.fileSystem.WasCut());
    sys.fileSystem.Resume();
    // The lambda holds references to this function's parameters, so it must be taken off the disk
    // before the function returns; a later rename would otherwise call through dangling
    // references.
    sys.fileSystem.refuseRename = nullptr;
  }
};

}  // namespace

// Opened means the package was handed to the shell, Installed that this program copied it in. Two
// things are varied: which folder the key names, and in which root and registry view it stands. A
// trailing backslash or another letter case in the folder must not change the answer.
TEST_F(PackageTest, TheRoadFollowsWhereTheGamesInstallerWouldLook) {
  sys.fileSystem.AddFile("D:\\Other UT\\System\\Manifest.ini",
                         "[Setup]\r\nGroup=UnrealTournament\r\n");
  // The record exists here but holds no text. A key that leads to this folder must still end in
  // the program's own install, and into C:\Games\UT, not into the folder named by the key.
  sys.fileSystem.AddFile("D:\\Empty UT\\System\\Manifest.ini", "");
  struct Case {
    const char* name;
    const char* product;
    const char* folder;
    RootKey root;
    RegistryView view;
    DeliveryOutcome outcome;
  } cases[] = {
      {"the game's key names the chosen game", "UnrealTournament", "C:\\Games\\UT\\",
       RootKey::LocalMachine, RegistryView::Wow32, DeliveryOutcome::Opened},
      {"the package's own key names it", "OstvaneDemo", "c:\\games\\ut", RootKey::LocalMachine,
       RegistryView::Wow32, DeliveryOutcome::Opened},
      {"the key names another copy", "UnrealTournament", "D:\\Other UT", RootKey::LocalMachine,
       RegistryView::Wow32, DeliveryOutcome::Installed},
      {"the chosen game, but its Manifest.ini is empty", "UnrealTournament", "D:\\Empty UT",
       RootKey::LocalMachine, RegistryView::Wow32, DeliveryOutcome::Installed},
      {"known under HKCU only (a store copy)", "UnrealTournament", kGame, RootKey::CurrentUser,
       RegistryView::Native, DeliveryOutcome::Installed},
      {"known in the 64-bit view only", "UnrealTournament", kGame, RootKey::LocalMachine,
       RegistryView::Native, DeliveryOutcome::Installed},
      {"found by browsing, no key", nullptr, nullptr, RootKey::LocalMachine, RegistryView::Wow32,
       DeliveryOutcome::Installed},
  };
  const auto before = GameFiles();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh registry for each case: the key of the case before, and whatever an install wrote
    // there, would otherwise take part in the choice.
    sys.registry = fakes::MemoryRegistry();
    sys.shell.opened.clear();
    // GameFiles gives a map of its own, so removing files does not disturb the walk over it.
    // Removing first matters too: adding the old files back alone would leave the mod's files of
    // the last case in place.
    for (const auto& [path, content] : GameFiles()) sys.fileSystem.RemoveFile(path);
    for (const auto& [path, content] : before) sys.fileSystem.AddFile(path, content);
    // A null product stands for a game without any key; the registry then stays empty.
    if (c.product) RegisterFor(c.product, c.folder, c.root, c.view);
    // Every road works by full paths: the working folder stays where it was.
    sys.fileSystem.SetWorkingFolder(std::string(kGame) + "\\System");
    integration::Delivery delivery = Deliver();
    EXPECT_EQ(delivery.outcome, c.outcome) << delivery.message;
    EXPECT_EQ(sys.fileSystem.WorkingFolder(), std::string(kGame) + "\\System");
    bool handedOn = c.outcome == DeliveryOutcome::Opened;
    EXPECT_EQ(sys.shell.opened.size(), handedOn ? 1u : 0u);
    // Handed on, the mod's file must be absent and reads as empty; installed here, it has content.
    // The two sides are therefore equal in both cases, and a package that was both handed on and
    // copied would fail.
    EXPECT_EQ(File("System\\OstvaneDemo.u").empty(), handedOn);
  }
}

// Checks the install from the disk, the ini file, the game's record, the log and the registry, and
// then installs once more to show that groups, counts and ini lines do not pile up.
TEST_F(PackageTest, InstallsTheFilesAndRecordsThemAsTheGamesInstallerDoes) {
  ASSERT_EQ(Deliver().outcome, DeliveryOutcome::Installed);
  for (const auto& [path, content] : testsupport::DemoPackageInstalls())
    EXPECT_EQ(File(path), content) << path;
  // Asked for separately, since a folder without files does not show up in GameFiles.
  EXPECT_TRUE(sys.fileSystem.FolderExists(std::string(kGame) + "\\Ostvane\\Saves"));
  // The package's own manifests are not copied as files.
  EXPECT_EQ(File("System\\Manifest.int"), "");
  auto ini = base::IniDocument::Parse(File("System\\UnrealTournament.ini"));
  // The order counts as well: the line the game had stays first and the package's is added behind
  // it.
  EXPECT_EQ(ini.Values("Engine.GameEngine", "ServerPackages"),
            (std::vector<std::string>{"Botpack", "OstvaneDemo"}));

  auto record = Record();
  // Group may occur several times in the Setup section, one value for each product, while Product
  // stays the game's. The new group is added after the one that was there.
  EXPECT_EQ(record.Values("Setup", "Group"),
            (std::vector<std::string>{"UnrealTournament", "OstvaneDemo"}));
  EXPECT_EQ(record.Value("Setup", "Product"), "UnrealTournament");  // the game's own kept
  EXPECT_EQ(record.Value("RefCounts", "File:System\\UnrealTournament.exe"), "1");
  for (const auto& [path, content] : testsupport::DemoPackageInstalls())
    EXPECT_EQ(record.Value("RefCounts", "File:" + path), "1") << path;
  // The files are compared in the order in which the record lists them, so a change of the writing
  // order shows here.
  EXPECT_EQ(record.Values("OstvaneDemo", "File"),
            (std::vector<std::string>{"System\\OstvaneDemo.u", "Maps\\OST-Kallomere.unr",
                                      "System\\Kallomere.ini"}));
  EXPECT_EQ(record.Value("OstvaneDemo", "Caption"), "Quellfront:Ostvane Demo");
  EXPECT_EQ(record.Value("OstvaneDemo", "Version"), "100");
  EXPECT_EQ(record.Value("OstvaneDemo", "Requires"), "UnrealTournament");
  EXPECT_EQ(record.Value("OstvaneDemo", "Backup"), "System\\Manifest.ini");
  // What reaches outside the game's folder is logged, not done.
  EXPECT_TRUE(sys.log.Contains("not carried out (outside the game's folder): WinRegistry="));
  // The registry gets the entry among the installed programs, nothing else.
  EXPECT_FALSE(sys.registry.writes.empty());
  // rfind with position 0 matches only at the start of the string, so this tests that the written
  // key begins with the uninstall path.
  for (const std::string& write : sys.registry.writes)
    EXPECT_EQ(write.rfind("software\\microsoft\\windows\\currentversion\\uninstall\\", 0), 0u)
        << write;
  // No temporary or set-aside file is left.
  for (const auto& [path, content] : GameFiles())
    EXPECT_EQ(path.find(".ostvane-"), std::string::npos) << path;

  // Installed again: the group once, each count still one.
  ASSERT_EQ(Deliver().outcome, DeliveryOutcome::Installed);
  // Two groups, the game and the mod. A reinstall that added its group without looking would give
  // three, and one that counted up again would give 2 in the line below.
  EXPECT_EQ(Record().Values("Setup", "Group").size(), 2u);
  EXPECT_EQ(Record().Value("RefCounts", "File:System\\OstvaneDemo.u"), "1");
  EXPECT_EQ(base::IniDocument::Parse(File("System\\UnrealTournament.ini"))
                .Values("Engine.GameEngine", "ServerPackages")
                .size(),
            2u);
}

TEST_F(PackageTest, ATemporaryFileLeftBeforeAnyJournalGivesWayToTheNewOne) {
  // What a run killed before it wrote its journal leaves: a half-written
  // temporary file, plain or read-only.
  const struct {
    const char* file;
    bool readOnly;
  } leftovers[] = {
      {"System\\OstvaneDemo.u.ostvane-new", false},
      {"Maps\\OST-Kallomere.unr.ostvane-new", true},
  };
  // The game is not reset between the two passes: the first leftover meets a first install, the
  // second meets a game in which the package is already installed.
  for (const auto& leftover : leftovers) {
    SCOPED_TRACE(leftover.file);
    std::string path = std::string(kGame) + "\\" + leftover.file;
    sys.fileSystem.AddFile(path, "half");
    std::string why;
    if (leftover.readOnly) {
      // A read-only file is the harder case, since Windows refuses to overwrite or delete it until
      // the attribute is cleared.
      ASSERT_TRUE(sys.fileSystem.SetAttributes(path, platform::kReadOnlyAttribute, why)) << why;
    }
    ASSERT_EQ(Deliver().outcome, DeliveryOutcome::Installed);
    for (const auto& [name, content] : testsupport::DemoPackageInstalls())
      EXPECT_EQ(File(name), content) << name;
    for (const auto& [name, content] : GameFiles())
      EXPECT_EQ(name.find(".ostvane-"), std::string::npos) << name;
  }
}

// Faults strike at two kinds of moment: while a new content is written under its temporary name,
// and when the final name is held by another program. In both the outcome must be Failed, with the
// file and the reason named and the game as before.
TEST_F(PackageTest, AFailureAtAnyFileLeavesTheGameFolderAsItWas) {
  // An older copy of the mod's code that the install replaces.
  sys.fileSystem.AddFile(std::string(kGame) + "\\System\\OstvaneDemo.u", "older");
  // Includes the older copy added above, so a rollback has to bring replaced content back and not
  // just delete what was new.
  const auto before = GameFiles();
  struct Fault {
    const char* file;
    bool inUse;  // else the write fails
  } faults[] = {
      {"System\\OstvaneDemo.u.ostvane-new", false},
      {"Maps\\OST-Kallomere.unr.ostvane-new", false},
      {"System\\Kallomere.ini.ostvane-new", false},
      {"System\\UnrealTournament.ini.ostvane-new", false},
      {"System\\Manifest.ini.ostvane-new", false},
      {"System\\OstvaneDemo.u", true},
      {"Maps\\OST-Kallomere.unr", true},
      {"System\\Manifest.ini", true},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.file);
    // Both kinds of fault are cleared so that a pass meets its own fault alone. The game needs no
    // such reset, because the check at the end of a pass shows it to be unchanged.
    sys.fileSystem.writeFaults.clear();
    sys.fileSystem.filesInUse.clear();
    // The piece of the system's message that must reach the player: the sharing error for a file
    // in use, the full disk for a failed write.
    std::string why = fault.inUse ? "being used by another process" : "not enough space";
    if (fault.inUse)
      sys.fileSystem.filesInUse.insert(fault.file);
    else
      sys.fileSystem.writeFaults[fault.file] = "There is not enough space on the disk";
    integration::Delivery delivery = Deliver();
    EXPECT_EQ(delivery.outcome, DeliveryOutcome::Failed);
    std::string target = fault.file;
    // The message must name the file the player knows, not the temporary one:
    // "System\OstvaneDemo.u.ostvane-new" becomes "System\OstvaneDemo.u". For a file in use find
    // gives npos and the name stays whole.
    target = target.substr(0, target.find(".ostvane"));
    EXPECT_NE(delivery.message.find(target), std::string::npos) << delivery.message;
    EXPECT_NE(delivery.message.find(why), std::string::npos) << delivery.message;
    EXPECT_NE(delivery.message.find("Nothing was changed"), std::string::npos);
    EXPECT_EQ(GameFiles(), before);
    // The install would have made this folder. The comparison of files cannot see it left behind
    // empty, so it is checked by name.
    EXPECT_FALSE(sys.fileSystem.FolderExists(std::string(kGame) + "\\Ostvane"));
  }
}

// The player reads why in their language; whoever reads the log, in English.
TEST_F(PackageTest, AFailureSaysWhyInThePlayersLanguageAndLogsItInEnglish) {
  using base::Language;
  using base::TextId;
  const std::string record = std::string(kGame) + "\\System\\Manifest.ini";
  // Manifest.ini is there as well, so the delivery cannot tell which of the two is the game's
  // record and refuses. That gives a failure whose reason is the program's own text and can thus
  // be translated.
  sys.fileSystem.AddFile(record + ".ostvane-old", "the only copy");
  auto de = [](TextId id, std::initializer_list<std::string_view> args) {
    return base::Format(base::Text(id, Language::German), args);
  };
  // Declared outside the block so that the result outlives the German setting, which ends with the
  // block.
  integration::Delivery delivery;
  {
    SpokenIn german(Language::German);
    // The delivery has to run while German is set, because its message is put together during the
    // run and comes back as finished text.
    delivery = Deliver();
  }
  EXPECT_EQ(delivery.outcome, DeliveryOutcome::Failed);
  // The expected text is nested like the message: the reason inside the path it concerns, and that
  // inside the sentence about the package and the game. A layer left in English would break the
  // equality.
  EXPECT_EQ(delivery.message,
            de(TextId::InstallFailed,
               {"OstvaneDemo.umod", kGame,
                de(TextId::ReasonOf, {record + ".ostvane-old", de(TextId::KeptAside, {record})})}));
  EXPECT_TRUE(sys.log.Contains("an earlier run kept it aside; move it back in place of \"" +
                               record + "\" or delete it"));
}

TEST_F(PackageTest, StoppingTheCopyRollsBack) {
  const auto before = GameFiles();
  int calls = 0;
  integration::Delivery delivery =
      Deliver(kGame, [&](std::uint64_t done, std::uint64_t total, const std::string&) {
        // The amount done must not pass the total at any call, or the progress shown would go
        // beyond its end.
        EXPECT_LE(done, total);
        // The first call gives 1 < 2 and lets the copy go on, the second gives 2 < 2 and stops it.
        // The stop thus comes after the copy has begun and there is something to roll back.
        return ++calls < 2;
      });
  EXPECT_EQ(delivery.outcome, DeliveryOutcome::Stopped);
  EXPECT_EQ(GameFiles(), before);
}

// The running game is an outcome of its own and not a plain failure, since callers answer it
// differently: the unattended run returns kGameRunning for it.
TEST_F(PackageTest, NothingIsInstalledWhileTheGameRuns) {
  const auto before = GameFiles();
  sys.shell.gameRunning = true;
  integration::Delivery delivery = Deliver();
  EXPECT_EQ(delivery.outcome, DeliveryOutcome::GameRunning);
  EXPECT_EQ(delivery.message, base::Text(base::TextId::GameRunning));
  EXPECT_EQ(GameFiles(), before);
}

TEST_F(PackageTest, TheWizardRefusesADamagedPackageAndWritesNothingOfIt) {
  std::string damaged = testsupport::DemoPackage();
  // Cutting the file in half breaks its structure. The test with a single changed byte further
  // down covers damage that leaves the structure readable and shows up in the CRC.
  damaged.resize(damaged.size() / 2);
  ReplacePackage(damaged);
  RegisterGame(kGame);  // the written road: still checked before the shell sees it
  const auto before = GameFiles();
  ExpectTheDamagedBoxAtTheEnd();
  EXPECT_EQ(sys.dialogs.shown[0].caption, "Error");
  // With the game registered the package would have gone to the shell, so an empty list proves
  // that the check comes before the handing over.
  EXPECT_TRUE(sys.shell.opened.empty());
  EXPECT_EQ(GameFiles(), before);
}

TEST_F(PackageTest, TheWizardTellsWhereItInstalledThePackage) {
  ReachOptions(kGame);  // found by browsing: the game's installer would not find it
  Next();
  Next();
  ASSERT_EQ(sys.dialogs.shown.size(), 1u);
  EXPECT_EQ(sys.dialogs.shown[0].text, "OstvaneDemo.umod was installed into C:\\Games\\UT");
  EXPECT_EQ(File("System\\OstvaneDemo.u"), testsupport::DemoPackageInstalls()[0].second);
}

TEST_F(PackageTest, TheUnattendedRunTakesTheSameDecision) {
  // Parses and runs a command line as the program would; the exit code is the result under test.
  auto run = [&](const std::string& commandLine) {
    cli::CommandLine line = cli::ParseCommandLine(cli::SplitArguments(commandLine), "C:\\");
    return cli::RunSilent(line, sys.services);
  };
  // No tasks are named, and the package is still installed: it belongs to the tasks taken by
  // default.
  EXPECT_EQ(run("/silent /dir=C:\\Games\\UT"), cli::kDone);
  EXPECT_EQ(File("System\\OstvaneDemo.u"), testsupport::DemoPackageInstalls()[0].second);
  EXPECT_TRUE(sys.log.Contains("installing the package here"));

  sys.shell.gameRunning = true;
  EXPECT_EQ(run("/silent /dir=C:\\Games\\UT /tasks=desktop,package"), cli::kGameRunning);
  sys.shell.gameRunning = false;

  std::string damaged = testsupport::DemoPackage();
  // One bit flipped, the length unchanged, so that the CRC is what gives the damage away.
  damaged[10] ^= 1;
  ReplacePackage(damaged);
  // The runs above may have made shortcuts. Without clearing them the check below would see those
  // and not what the refused run did.
  sys.shell.links.clear();
  EXPECT_EQ(run("/silent /dir=C:\\Games\\UT"), cli::kDamagedPackage);
  EXPECT_TRUE(sys.shell.links.empty());  // refused before anything was written
  EXPECT_TRUE(sys.log.Contains("refused, CRC"));
}

// The install still counts as Installed: an ini file that is not there is a reason to skip its
// lines, not to fail and not to create a file holding nothing but the mod's lines.
TEST_F(PackageTest, AnIniFileTheGameHasNotMadeYetIsLeftToTheGame) {
  sys.fileSystem.RemoveFile(std::string(kGame) + "\\System\\UnrealTournament.ini");
  ASSERT_EQ(Deliver().outcome, DeliveryOutcome::Installed);
  EXPECT_FALSE(sys.fileSystem.FileExists(std::string(kGame) + "\\System\\UnrealTournament.ini"));
  EXPECT_TRUE(sys.log.Contains("UnrealTournament.ini\" is not there: its lines are not added"));
}

TEST_F(PackageTest, PageFourShowsTheCopyWhileItRuns) {
  // Held, the worker lets the test stop between the steps that otherwise run through in one go:
  // check, copy, and the end reported to the window.
  sys.worker.hold = true;
  ReachOptions(kGame);
  Next();
  Next();  // the closing: the package is read and checked, the window stays
  ASSERT_TRUE(Form().Installing());
  EXPECT_EQ(Form().Memo1.Lines()[0], "Checking OstvaneDemo.umod");
  EXPECT_FALSE(Form().bnNext.Enabled());
  // Finish carries out the check and also its end on the window's side, and that end starts the
  // copy. The copy is held in turn, which is why the window is still open afterwards.
  sys.worker.Finish();  // checked: the copy starts
  EXPECT_FALSE(Form().Closed());
  EXPECT_TRUE(Form().ProgressBar1.Visible());
  EXPECT_FALSE(Form().bnNext.Enabled());
  EXPECT_EQ(Form().Memo1.Lines()[1], kGame);
  // RunWork does just the worker's part. What it posts to the window waits for RunPosted, so
  // closing the window from the worker's side would be noticed between the two.
  sys.worker.RunWork();
  EXPECT_FALSE(Form().Closed());  // the end waits for the window's thread
  sys.worker.RunPosted();
  EXPECT_EQ(Form().ProgressBar1.Position(), 100);
  EXPECT_EQ(Form().Memo1.Lines()[3], "System\\Kallomere.ini");  // the last file copied
  EXPECT_TRUE(Form().Closed());
  ASSERT_EQ(sys.dialogs.shown.size(), 1u);
  EXPECT_EQ(sys.dialogs.shown[0].text, "OstvaneDemo.umod was installed into C:\\Games\\UT");
  EXPECT_EQ(File("System\\OstvaneDemo.u"), testsupport::DemoPackageInstalls()[0].second);
}

TEST_F(PackageTest, AClosingRequestDuringTheCopyAsksWhetherToStop) {
  const auto before = GameFiles();
  StartTheCopy();
  ASSERT_TRUE(Form().Installing());
  // The answers are used up in order: the first closing request gets No, the second gets Yes.
  sys.dialogs.answers = {platform::BoxAnswer::No, platform::BoxAnswer::Yes};
  EXPECT_FALSE(Form().Close());  // No: the copy goes on
  ASSERT_EQ(sys.dialogs.shown.size(), 1u);
  EXPECT_EQ(sys.dialogs.shown[0].text,
            "Stop installing OstvaneDemo.umod ? Nothing will be changed. ");
  EXPECT_EQ(sys.dialogs.shown[0].buttons, platform::BoxButtons::YesNo);
  EXPECT_TRUE(Form().Installing());
  // Close returns false for Yes too, because the rollback still has to run. The window closes by
  // itself once the worker has finished, which the next lines check.
  EXPECT_FALSE(Form().Close());  // Yes: rolled back, then the program ends
  sys.worker.Finish();
  EXPECT_TRUE(Form().Closed());
  // Two is the number of questions asked. A third box would be a report on the stopped install.
  EXPECT_EQ(sys.dialogs.shown.size(), 2u);  // no box after the stop
  EXPECT_EQ(GameFiles(), before);
  EXPECT_TRUE(sys.log.Contains("rolled back"));
}

TEST_F(PackageTest, StoppedWhileThePackageIsCheckedNothingIsInstalled) {
  const auto before = GameFiles();
  sys.worker.hold = true;
  ReachOptions(kGame);
  Next();
  Next();
  sys.dialogs.answers = {platform::BoxAnswer::Yes};
  EXPECT_FALSE(Form().Close());
  // The check may run to its end, but the stop asked for before must keep that end from starting
  // the copy.
  sys.worker.Finish();
  EXPECT_TRUE(Form().Closed());
  // The check is the first job; a copy would have made it two.
  EXPECT_EQ(sys.worker.started, 1);  // the copy never began
  EXPECT_EQ(GameFiles(), before);
}

TEST_F(PackageTest, EndingTheSessionDuringTheCopyRollsItBack) {
  const auto before = GameFiles();
  StartTheCopy();
  ASSERT_TRUE(Form().Installing());
  // Nobody is there to answer when the session ends, so no question is asked. The test also calls
  // no Finish: when this returns true, the work must already have come to its end, as the process
  // may be gone right after.
  EXPECT_TRUE(Form().QueryEndSession());
  EXPECT_TRUE(sys.dialogs.shown.empty());
  EXPECT_EQ(GameFiles(), before);
}

// Three removals on one game: a whole one, one that meets a file the player changed, and one
// without the package. The later parts build on what the earlier ones left.
TEST_F(PackageTest, RemovalTakesOutWhatTheRecordListsAndIsUnchanged) {
  // An error in the command line is caught here, so that a mistyped option does not pass for a
  // result of the removal.
  auto remove = [&](const std::string& commandLine) {
    cli::CommandLine line = cli::ParseCommandLine(cli::SplitArguments(commandLine), "C:\\");
    EXPECT_EQ(line.error, "");
    return cli::RunRemoval(line, sys.services);
  };

  // Whole: every file goes, and the record is the game's own again.
  ASSERT_EQ(Deliver().outcome, DeliveryOutcome::Installed);
  EXPECT_EQ(remove("/remove /silent /dir=C:\\Games\\UT"), cli::kDone);
  for (const auto& [path, content] : testsupport::DemoPackageInstalls())
    EXPECT_FALSE(sys.fileSystem.FileExists(std::string(kGame) + "\\" + path)) << path;
  auto record = Record();
  EXPECT_EQ(record.Values("Setup", "Group"), std::vector<std::string>{"UnrealTournament"});
  EXPECT_EQ(record.Value("Setup", "Product"), "UnrealTournament");
  EXPECT_EQ(record.Value("RefCounts", "File:System\\UnrealTournament.exe"), "1");
  EXPECT_EQ(record.Value("RefCounts", "File:System\\OstvaneDemo.u"), "");
  EXPECT_TRUE(record.Values("OstvaneDemo", "File").empty());
  EXPECT_TRUE(sys.fileSystem.FolderExists(std::string(kGame) + "\\Maps"));  // the game's own

  // A file the player changed since stays, and so does its line in the
  // record; the removal is not whole, and says so under a heading of its own.
  ASSERT_EQ(Deliver().outcome, DeliveryOutcome::Installed);
  sys.fileSystem.RemoveFile(std::string(kGame) + "\\Maps\\OST-Kallomere.unr");
  sys.fileSystem.AddFile(std::string(kGame) + "\\Maps\\OST-Kallomere.unr", "edited by the player");
  // Without /silent the removal asks before it starts, and this is the answer to that question.
  sys.dialogs.answers = {platform::BoxAnswer::Yes};
  // The rest is taken out, yet a file that stays makes the result kTaskFailed, so that a script
  // does not take the product for gone.
  EXPECT_EQ(remove("/remove /dir=C:\\Games\\UT"), cli::kTaskFailed);
  EXPECT_EQ(File("Maps\\OST-Kallomere.unr"), "edited by the player");
  EXPECT_FALSE(sys.fileSystem.FileExists(std::string(kGame) + "\\System\\OstvaneDemo.u"));
  // The record shrinks to what is still there. Deleting the whole section would leave the edited
  // map in the game with nothing that tells where it came from.
  EXPECT_EQ(Record().Values("OstvaneDemo", "File"),
            std::vector<std::string>{"Maps\\OST-Kallomere.unr"});
  EXPECT_EQ(Record().Values("Setup", "Group").size(), 2u);
  // The first box is the question and the second the report. The silent removal before showed
  // none.
  ASSERT_EQ(sys.dialogs.shown.size(), 2u);
  const std::string& told = sys.dialogs.shown[1].text;
  EXPECT_NE(told.find("Kept, changed since this program installed them:\r\n" + std::string(kGame) +
                      "\\Maps\\OST-Kallomere.unr (changed since it was installed)"),
            std::string::npos)
      << told;
  // The two reasons for keeping a file have headings of their own. A file installed and then
  // edited must not appear as one this program did not write.
  EXPECT_EQ(told.find("not written by this program"), std::string::npos) << told;

  // Without the package to compare with, nothing is taken, and that is no
  // finished removal either.
  sys.fileSystem.RemoveFile(kPackage);
  const auto before = GameFiles();
  EXPECT_EQ(remove("/remove /silent /dir=C:\\Games\\UT"), cli::kTaskFailed);
  EXPECT_EQ(GameFiles(), before);
  EXPECT_TRUE(sys.log.Contains("no sound OstvaneDemo.umod beside the program"));
}

TEST_F(PackageTest, APackageThatCallsItselfTheGameNeverTouchesTheGamesRecord) {
  const auto before = GameFiles();
  // The package takes the game's own product name, so its entries would fall under the same names
  // in the record as the game's. The number 19 below is the length of "Product=OstvaneDemo", the
  // text being replaced.
  auto files = testsupport::DemoPackageFiles();
  for (auto& file : files)
    if (file.name == "System\\Manifest.ini")
      file.content.replace(file.content.find("Product=OstvaneDemo"), 19,
                           "Product=UnrealTournament");
  ReplacePackage(testsupport::WriteUmod(files));
  integration::Delivery delivery = Deliver();
  // Any outcome but Installed will do; what matters is that the game's files, its record among
  // them, stay the same.
  EXPECT_NE(delivery.outcome, DeliveryOutcome::Installed);
  EXPECT_EQ(GameFiles(), before);
}

TEST_F(PackageTest, TheOwnInstallChecksTheCrcAsItCopiesAndPutsNothingInPlaceWhenWrong) {
  const auto before = GameFiles();
  std::string damaged = testsupport::DemoPackage();
  // Flipping a bit of the content leaves names, sizes and positions readable, so the package opens
  // and the damage comes to light from the sum over its bytes.
  damaged[30] ^= 0x40;  // in the mod's code: every field still in place
  ReplacePackage(damaged);
  ExpectTheDamagedBoxAtTheEnd();  // browsed to, not registered: the own install's road
  EXPECT_EQ(GameFiles(), before);
  EXPECT_TRUE(sys.log.Contains("refused, CRC"));
}

TEST_F(PackageTest, FilesInAnyOrderOfThePackageComeOutWhole) {
  // Stored in another order than the manifest lists them, one of them empty.
  auto files = testsupport::DemoPackageFiles();
  // With the order turned round, reading on from one file to the next in the manifest's order
  // would give wrong bytes; the contents must be found by their place in the package.
  std::reverse(files.begin(), files.end());
  // An empty file has no bytes to copy, so an install that creates files just as their bytes come
  // by would miss it.
  files.push_back({"System\\Empty.int", ""});
  for (auto& file : files)
    if (file.name == "System\\Manifest.ini") file.content += "File=(Src=System\\Empty.int)\r\n";
  ReplacePackage(testsupport::WriteUmod(files));
  ASSERT_EQ(Deliver().outcome, DeliveryOutcome::Installed);
  for (const auto& [path, content] : testsupport::DemoPackageInstalls())
    EXPECT_EQ(File(path), content) << path;
  // FileExists and not File, because File gives the same empty text for an empty file and a
  // missing one.
  EXPECT_TRUE(sys.fileSystem.FileExists(std::string(kGame) + "\\System\\Empty.int"));
}

TEST_F(PackageTest, RemovalCountsDownFirstAndRemovesOnlyAtZero) {
  ASSERT_EQ(Deliver().outcome, DeliveryOutcome::Installed);
  // Another product lists the map too, and counts it; a file of ours is
  // already gone.
  auto record = Record();
  // Two counts for two products. The removal takes one away, 2 to 1, and the map stays; the mod's
  // own file goes from 1 to 0 and is deleted together with its count line.
  record.Set("RefCounts", "File:Maps\\OST-Kallomere.unr", "2");
  record.ReplaceSection("OtherMod", {{"File", "Maps\\OST-Kallomere.unr"}, {"Caption", "Other"}});
  sys.fileSystem.RemoveFile(std::string(kGame) + "\\System\\Manifest.ini");
  sys.fileSystem.AddFile(std::string(kGame) + "\\System\\Manifest.ini", record.Text());
  // The record still lists this file when the removal starts. One that is already gone must not
  // make the removal fail, and its count has to be dropped all the same.
  sys.fileSystem.RemoveFile(std::string(kGame) + "\\System\\Kallomere.ini");

  cli::CommandLine line =
      cli::ParseCommandLine(cli::SplitArguments("/remove /silent /dir=C:\\Games\\UT"), "C:\\");
  // kDone although the map stays in the game: this product gave up its share, and nothing of it is
  // left to do.
  EXPECT_EQ(cli::RunRemoval(line, sys.services), cli::kDone);
  EXPECT_EQ(File("Maps\\OST-Kallomere.unr").size(), 3000u);  // still the other product's
  EXPECT_FALSE(sys.fileSystem.FileExists(std::string(kGame) + "\\System\\OstvaneDemo.u"));
  // Read again from the disk; the variable still holds the text prepared before the removal.
  record = Record();
  EXPECT_EQ(record.Value("RefCounts", "File:Maps\\OST-Kallomere.unr"), "1");
  EXPECT_EQ(record.Value("RefCounts", "File:System\\Kallomere.ini"), "");  // gone, count gone
  EXPECT_EQ(record.Value("RefCounts", "File:System\\OstvaneDemo.u"), "");
  EXPECT_TRUE(record.Values("OstvaneDemo", "File").empty());
  EXPECT_EQ(record.Value("OtherMod", "File"), "Maps\\OST-Kallomere.unr");
}

// Two failures in a row: a rename fails, and so does a step of the rollback that answers it. The
// message may then not claim that nothing was changed, and the set-aside file must survive for the
// next run.
TEST_F(PackageTest, AFailedPutBackIsAFailureAndTheNextRunPutsItRight) {
  const auto before = GameFiles();
  // The record cannot be put in place; then the ini file, already replaced,
  // cannot be put back.
  sys.fileSystem.refuseRename = [](const std::string& from, const std::string& to) {
    auto ends = [](const std::string& s, const std::string& tail) {
      // The length is compared first, because for a shorter string the subtraction of unsigned
      // sizes would wrap to a huge position and compare would throw.
      return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    };
    // The record's new content cannot go into place, which makes the install turn back after the
    // ini file has been replaced.
    if (ends(to, "manifest.ini") && ends(from, ".ostvane-new")) return "Access is denied";
    // The way back fails as well: the old ini file cannot return from its set-aside name. Other
    // renames are let through by the empty string below.
    if (ends(to, "unrealtournament.ini") && ends(from, ".ostvane-old")) return "Access is denied";
    return "";
  };
  integration::Delivery delivery = Deliver();
  EXPECT_EQ(delivery.outcome, DeliveryOutcome::Failed);
  EXPECT_EQ(delivery.message.find("Nothing was changed"), std::string::npos) << delivery.message;
  EXPECT_NE(delivery.message.find("UnrealTournament.ini"), std::string::npos) << delivery.message;
  EXPECT_NE(delivery.message.find("Run this program again"), std::string::npos);
  EXPECT_TRUE(
      sys.fileSystem.FileExists(std::string(kGame) + "\\System\\UnrealTournament.ini.ostvane-old"));

  // The next run puts the game back before anything else, and says so.
  sys.fileSystem.refuseRename = nullptr;
  sys.registry = fakes::MemoryRegistry();
  integration::PreparedDelivery next =
      integration::ChooseRoad(sys.fileSystem, sys.registry, sys.shell, Game(), sys.log);
  EXPECT_EQ(next.recovery.outcome, integration::Recovery::Outcome::RolledBack);
  EXPECT_NE(next.recovery.message.find("undone"), std::string::npos) << next.recovery.message;
  EXPECT_EQ(GameFiles(), before);
}

TEST_F(PackageTest, EveryRunThatWritesIntoTheGameFirstPutsRightAnInterruptedOne) {
  auto interrupt = [&] {
    // Killed as the third new file goes into place: part of the game is new.
    int intoPlace = 0;
    InstallKilledAt([&](const std::string& from) {
      // The tests run from left to right and the counter goes up only for a new game file, not for
      // the journal's own renames. At the third such rename two new files are in place and the
      // third is not.
      return from.find(".ostvane-new") != std::string::npos &&
             from.find("installostvane") == std::string::npos && ++intoPlace == 3;
    });
    // The commit is there, so the recovery can finish the change instead of undoing it; the texts
    // expected below depend on this.
    ASSERT_TRUE(sys.fileSystem.FileExists(std::string(kGame) + "\\System\\InstallOstvane.commit"));
  };

  // The wizard: a box first, then the package goes in as always.
  interrupt();
  ReachOptions(kGame);
  Next();
  Next();
  // The first box tells about the recovery, the second about the install that followed. Two also
  // means that the player was not asked to start again.
  ASSERT_EQ(sys.dialogs.shown.size(), 2u);
  EXPECT_NE(sys.dialogs.shown[0].text.find("was cut off while it was installing OstvaneDemo"),
            std::string::npos)
      << sys.dialogs.shown[0].text;
  EXPECT_EQ(sys.dialogs.shown[1].text, "OstvaneDemo.umod was installed into C:\\Games\\UT");

  // The unattended run: the log says it, and the run goes on.
  interrupt();
  cli::CommandLine line = cli::ParseCommandLine(
      cli::SplitArguments("/silent /dir=C:\\Games\\UT /tasks=desktop,package"), "C:\\");
  EXPECT_EQ(cli::RunSilent(line, sys.services), cli::kDone);
  EXPECT_TRUE(sys.log.Contains("It has now been completed"));
  EXPECT_FALSE(sys.fileSystem.FileExists(std::string(kGame) + "\\System\\InstallOstvane.journal"));

  // The removal: its box tells it before what was removed.
  interrupt();
  // The boxes of the wizard's part are still in the list and would shift the numbers below.
  sys.dialogs.shown.clear();
  sys.dialogs.answers = {platform::BoxAnswer::Yes};
  line = cli::ParseCommandLine(cli::SplitArguments("/remove /dir=C:\\Games\\UT"), "C:\\");
  EXPECT_EQ(cli::RunRemoval(line, sys.services), cli::kDone);
  // The first box is the removal's question. The second is its report, which has to open with the
  // recovery; hence the position 0 below.
  ASSERT_EQ(sys.dialogs.shown.size(), 2u);
  EXPECT_EQ(sys.dialogs.shown[1].text.find("An earlier run of this program was cut off"), 0u)
      << sys.dialogs.shown[1].text;

  // A journal that cannot be read: nothing at all is written, exit code 8.
  sys.fileSystem.AddFile(std::string(kGame) + "\\System\\InstallOstvane.journal", "garbage");
  const auto before = GameFiles();
  sys.shell.links.clear();
  line = cli::ParseCommandLine(cli::SplitArguments("/silent /dir=C:\\Games\\UT"), "C:\\");
  EXPECT_EQ(cli::RunSilent(line, sys.services), cli::kInterrupted);
  EXPECT_EQ(GameFiles(), before);
  EXPECT_TRUE(sys.shell.links.empty());
}

// Each case makes a real interrupted install, puts spoiled bytes in place of its journal or
// commit, and then starts an unattended run. The run must end with kInterrupted, name the file and
// the reason in the log, and leave the half-changed game just as it was.
TEST_F(PackageTest, AJournalOrCommitThereButUnusableStopsTheRunAndNothingIsWritten) {
  const std::string system = std::string(kGame) + "\\System\\";
  const std::string journalPath = system + "InstallOstvane.journal";
  const std::string commitPath = system + "InstallOstvane.commit";
  // Killed as the third new file goes into place (committed), or as the
  // commit does (not committed).
  auto interrupt = [&](bool committed) {
    int intoPlace = 0;
    InstallKilledAt([&](const std::string& from) {
      bool ours = from.find("installostvane") != std::string::npos;
      // For a committed change the count takes renames outside the journal's own files and stops
      // at the third. For the other kind the cut hits the rename that would put the commit in
      // place, so just the journal is left.
      return committed ? !ours && ++intoPlace == 3
                       : from.find("installostvane.commit") != std::string::npos;
    });
    // Makes sure the cut fell on the side of the commit that the case needs, as that decides which
    // file is spoiled below.
    ASSERT_EQ(sys.fileSystem.FileExists(commitPath), committed);
  };
  // A text of this program's own form with its end line, as the writer seals it.
  auto seal = [](const std::string& body) {
    return body + "end\t" +
           std::to_string(~integration::ContentCrc(base::kUmodCrcStart, body.data(), body.size())) +
           "\n";
  };
  // Cuts at the last "end\t", so that a changed body can be sealed again with a sum that fits.
  auto unsealed = [](const std::string& text) { return text.substr(0, text.rfind("end\t")); };
  // The lines a sound journal opens with. Cases add their one bad line behind it, so that nothing
  // before it can be the cause of the refusal.
  const std::string header =
      "InstallOstvane journal 1\noperation\tinstall\nproduct\tOstvaneDemo\npackage\t" +
      std::string(kPackage) + "\t1\n";
  using Bytes = std::function<std::string(const std::string& journal, const std::string& commit)>;
  // Each case gets the texts of both files as the interrupted run left them and returns the bytes
  // to put there.
  struct Case {
    const char* name;
    bool committed;   // the run was cut off after its commit (else the journal is damaged)
    const char* why;  // as the log says it
    Bytes bytes;
    const char* unreadable = "";  // opening it fails so
  } cases[] = {
      {"a commit cut short", true, "it is not whole",
       [](const std::string&, const std::string& c) { return c.substr(0, c.size() / 2); }},
      {"a commit emptied", true, "it is not whole",
       [](const std::string&, const std::string&) { return ""; }},
      {"a commit with a byte changed", true, "it is not whole",
       [](const std::string&, std::string c) {
         // A single bit in the middle: the text still has its shape and its end line, and the sum
         // no longer fits.
         c[c.size() / 2] ^= 1;
         return c;
       }},
      {"a commit with a line after its end", true, "it is not whole",
       [](const std::string&, const std::string& c) { return c + "remove\tSystem\\A.u\tnew\n"; }},
      {"a commit larger than any journal", true, "it is not a journal of this program",
       [](const std::string&, const std::string& c) {
         // Adding as many bytes as the limit itself carries the file past it whatever its length
         // was before.
         return c + std::string(integration::kMaxJournalSize, '\n');
       }},
      {"a commit holding the journal's text", true, "it is not a journal of this program",
       [](const std::string& j, const std::string&) { return j; }},
      {"a commit whose lines are out of their place", true, "a line of it is not understood",
       [&](const std::string&, const std::string& c) {
         std::string body = unsealed(c);
         std::size_t product = body.find("product\t"), package = body.find("package\t");
         // Puts the package line before the product line: the part up to product, the package line
         // with its line break, the piece from product to package, then the rest. The sum is made
         // anew, which leaves the order as the one fault.
         return seal(body.substr(0, product) +
                     body.substr(package, body.find('\n', package) + 1 - package) +
                     body.substr(product, package - product) +
                     body.substr(body.find('\n', package) + 1));
       }},
      {"a commit that cannot be opened", true, "Access is denied",
       [](const std::string&, const std::string& c) { return c; }, "Access is denied"},
      {"a journal cut short", false, "it is not whole",
       [](const std::string& j, const std::string&) { return j.substr(0, j.size() - 3); }},
      {"a journal naming a file outside the game", false, "a line of it is not understood",
       [&](const std::string&, const std::string&) {
         // From C:\Games\UT the two steps up lead to C:\, so the path would reach
         // C:\Windows\win.ini. The sum fits; it is the path that must be refused.
         return seal(header + "replace\t..\\..\\Windows\\win.ini\tnew\n");
       }},
      {"a journal with a line longer than any", false, "a line of it is not understood",
       [&](const std::string&, const std::string&) {
         // The value alone has the longest length allowed, so together with "product\t" the line
         // is over the limit.
         return seal("InstallOstvane journal 1\noperation\tinstall\nproduct\t" +
                     std::string(integration::kMaxJournalLine, 'p') + "\n");
       }},
      {"a journal of more files than a change holds", false, "a line of it is not understood",
       [&](const std::string&, const std::string&) {
         std::string body = header;
         // Counting from 0 up to and including the limit gives one entry more than a change may
         // hold.
         for (std::size_t i = 0; i <= integration::kMaxJournalEntries; ++i)
           body += "replace\tMaps\\M" + std::to_string(i) + ".unr\tnew\n";
         return seal(body);
       }},
  };
  const fakes::MemoryFileSystem start = sys.fileSystem;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a game without the package. The restored disk also has none of the read
    // faults that a former case set.
    sys.fileSystem = start;
    sys.log.lines.clear();
    interrupt(c.committed);
    // In the committed cases the journal beside the commit stays as it was. The run must not fall
    // back on it, for undoing a change that was committed could mix old and new files.
    const std::string path = c.committed ? commitPath : journalPath;
    std::string bytes =
        c.bytes(sys.fileSystem.Content(journalPath), sys.fileSystem.Content(commitPath));
    sys.fileSystem.RemoveFile(path);
    sys.fileSystem.AddFile(path, bytes);
    if (*c.unreadable) sys.fileSystem.readFaults[path] = c.unreadable;
    // Taken after the file was spoiled: what must stay is the interrupted state itself, with new
    // files partly in place, and not the game before the install.
    const auto before = GameFiles();
    sys.shell.links.clear();
    cli::CommandLine line = cli::ParseCommandLine(
        cli::SplitArguments("/silent /dir=C:\\Games\\UT /tasks=desktop,package"), "C:\\");
    EXPECT_EQ(cli::RunSilent(line, sys.services), cli::kInterrupted);
    EXPECT_EQ(GameFiles(), before);
    EXPECT_TRUE(sys.shell.links.empty());
    EXPECT_TRUE(sys.log.Contains("its journal " + path + " cannot be read"));
    EXPECT_TRUE(sys.log.Contains(std::string("cannot be used, ") + c.why)) << [&] {
      std::string all;
      for (const auto& l : sys.log.lines) all += "\n  " + l;
      return all;
    }();
  }
}

// The progress call with an empty file name comes after the last byte. The callback says no at
// that call alone, so a stop must still be looked for between the end of the copy and the renames.
TEST_F(PackageTest, AStopThatComesAfterTheLastChunkStillRollsBack) {
  const auto before = GameFiles();
  // The player's Yes arrives once every byte is copied, before the files go in.
  integration::Delivery delivery = Deliver(
      kGame, [](std::uint64_t, std::uint64_t, const std::string& file) { return !file.empty(); });
  EXPECT_EQ(delivery.outcome, DeliveryOutcome::Stopped);
  EXPECT_EQ(GameFiles(), before);
}

// Reading the package through for the check takes time as well and has to listen to the player.
// The key is set so that the road would lead to the shell, where a stop overlooked would show as
// an opened package.
TEST_F(PackageTest, TheCheckForTheGamesInstallerStopsWhenAsked) {
  RegisterFor("UnrealTournament", kGame, RootKey::LocalMachine, RegistryView::Wow32);
  integration::PreparedDelivery prepared = integration::ChooseRoad(
      sys.fileSystem, sys.registry, sys.shell, Game(), sys.log, [] { return false; });
  EXPECT_FALSE(prepared.handOn);
  EXPECT_EQ(prepared.result.outcome, DeliveryOutcome::Stopped);
  EXPECT_TRUE(sys.shell.opened.empty());
}

TEST_F(PackageTest, OneChangeAtATimeInAGame) {
  const auto before = GameFiles();
  const std::string lock = std::string(kGame) + "\\System\\InstallOstvane.lock";
  auto other = sys.fileSystem.LockChanges(lock, 0);  // another copy, at work
  ASSERT_TRUE(other);
  // It goes on all the while: this one waits, says why, then refuses.
  int waited = 0;
  // The last argument is called when the lock is found taken, which lets the caller tell the
  // player why nothing moves.
  integration::PreparedDelivery refused = integration::ChooseRoad(
      sys.fileSystem, sys.registry, sys.shell, Game(), sys.log, nullptr, [&] { ++waited; });
  EXPECT_EQ(refused.result.outcome, DeliveryOutcome::Busy);
  // One notice for the whole wait, not one for each attempt.
  EXPECT_EQ(waited, 1);
  EXPECT_NE(refused.result.message.find("Another copy of this program is changing C:\\Games\\UT"),
            std::string::npos)
      << refused.result.message;
  EXPECT_FALSE(refused.installHere);
  // The refused run must not even have begun a recovery: the files may be in the middle of the
  // other copy's change.
  EXPECT_EQ(GameFiles(), before);
  cli::CommandLine line =
      cli::ParseCommandLine(cli::SplitArguments("/silent /dir=C:\\Games\\UT"), "C:\\");
  sys.shell.links.clear();
  EXPECT_EQ(cli::RunSilent(line, sys.services), cli::kGameBusy);
  EXPECT_TRUE(sys.shell.links.empty());  // no shortcut either
  EXPECT_EQ(GameFiles(), before);

  // It ends while this one waits: this one goes on, and holds the lock
  // until its install is done.
  sys.fileSystem.onLockWait = [&] { other.reset(); };
  integration::PreparedDelivery prepared =
      integration::ChooseRoad(sys.fileSystem, sys.registry, sys.shell, Game(), sys.log);
  ASSERT_TRUE(prepared.installHere);
  EXPECT_TRUE(sys.fileSystem.Locked(lock));
  // While prepared lives, a further try for the lock gives an empty handle. The choice of the road
  // and the install thus form one stretch in which no other copy can change what was found.
  EXPECT_FALSE(sys.fileSystem.LockChanges(lock, 0));
  EXPECT_EQ(integration::InstallPrepared(sys.fileSystem, sys.shell, sys.registry, prepared, sys.log)
                .outcome,
            DeliveryOutcome::Installed);
  // The lock belongs to the PreparedDelivery; replacing it by an empty one lets the lock go.
  prepared = integration::PreparedDelivery();
  EXPECT_FALSE(sys.fileSystem.Locked(lock));
}

TEST_F(PackageTest, AFileKeptAsideThatCannotBeDeletedIsNeverReportedDone) {
  // The player's settings file is open in another program, which lets it be
  // renamed but not deleted.
  sys.fileSystem.removalsRefused = {"UnrealTournament.ini.ostvane-old"};
  // The copy includes the refusal set above, so the unattended run later meets the same obstacle
  // from the same start.
  const fakes::MemoryFileSystem start = sys.fileSystem;
  integration::Delivery delivery = Deliver();
  // The new files are in place, so the outcome is Installed and not Failed; what could not be
  // cleared away is told in leftOver beside it.
  ASSERT_EQ(delivery.outcome, DeliveryOutcome::Installed);
  EXPECT_NE(delivery.leftOver.find("UnrealTournament.ini.ostvane-old"), std::string::npos)
      << delivery.leftOver;
  EXPECT_NE(delivery.leftOver.find("Run this program again"), std::string::npos);
  EXPECT_NE(File("System\\UnrealTournament.ini").find("ServerPackages=OstvaneDemo"),
            std::string::npos);
  // Unattended, the same install is no success either.
  const fakes::MemoryFileSystem installed = sys.fileSystem;
  sys.fileSystem = start;
  cli::CommandLine line =
      cli::ParseCommandLine(cli::SplitArguments("/silent /dir=C:\\Games\\UT"), "C:\\");
  EXPECT_EQ(cli::RunSilent(line, sys.services), cli::kTaskFailed);
  EXPECT_TRUE(sys.log.Contains("UnrealTournament.ini.ostvane-old: it cannot be removed"));
  // And while it still cannot be deleted, nothing more is written there.
  EXPECT_EQ(cli::RunSilent(line, sys.services), cli::kInterrupted);
  // Back to the state right after the first delivery, in which the commit and the set-aside file
  // are still there.
  sys.fileSystem = installed;

  // Meanwhile the game, played, writes its ini again, and the player
  // changes a file of the mod: the next run deletes what was left, once it
  // can, and touches nothing else.
  const std::string ini = std::string(kGame) + "\\System\\UnrealTournament.ini";
  // Differs from what the install committed, so a recovery that compared and put things back would
  // be noticed. After a finished change it may clear leftovers, not judge the files in place.
  const std::string played = File("System\\UnrealTournament.ini") + "Played=1\r\n";
  sys.fileSystem.RemoveFile(ini);
  sys.fileSystem.AddFile(ini, played);
  sys.fileSystem.RemoveFile(std::string(kGame) + "\\System\\OstvaneDemo.u");
  sys.fileSystem.AddFile(std::string(kGame) + "\\System\\OstvaneDemo.u", "the player's own");
  sys.fileSystem.removalsRefused.clear();
  integration::PreparedDelivery next =
      integration::ChooseRoad(sys.fileSystem, sys.registry, sys.shell, Game(), sys.log);
  EXPECT_EQ(next.recovery.outcome, integration::Recovery::Outcome::Completed)
      << next.recovery.message;
  for (const auto& [path, content] : GameFiles())
    EXPECT_EQ(path.find(".ostvane-"), std::string::npos) << path;
  EXPECT_FALSE(sys.fileSystem.FileExists(std::string(kGame) + "\\System\\InstallOstvane.commit"));
  EXPECT_EQ(File("System\\UnrealTournament.ini"), played);
  EXPECT_EQ(File("System\\OstvaneDemo.u"), "the player's own");
}

TEST_F(PackageTest, ARecordSetAsideAloneIsPutBackFirst) {
  const std::string record = std::string(kGame) + "\\System\\Manifest.ini";
  const std::string gameRecord = File("System\\Manifest.ini");
  std::string why;
  // The state left when a run ends between setting the record aside and putting the new one in:
  // one copy, under the set-aside name, and no journal that tells of it.
  ASSERT_TRUE(sys.fileSystem.RenameFile(record, record + ".ostvane-old", why));
  integration::PreparedDelivery prepared =
      integration::ChooseRoad(sys.fileSystem, sys.registry, sys.shell, Game(), sys.log);
  EXPECT_EQ(prepared.recovery.outcome, integration::Recovery::Outcome::RolledBack);
  EXPECT_NE(prepared.recovery.message.find("it has been put back"), std::string::npos)
      << prepared.recovery.message;
  EXPECT_EQ(File("System\\Manifest.ini"), gameRecord);
  // Goes on with the same prepared object: after a recovery that succeeded the player need not
  // start again.
  ASSERT_EQ(integration::InstallPrepared(sys.fileSystem, sys.shell, sys.registry, prepared, sys.log)
                .outcome,
            DeliveryOutcome::Installed);
  EXPECT_EQ(Record().Value("Setup", "Product"), "UnrealTournament");
  prepared = integration::PreparedDelivery();  // its lock goes with it

  // Both there: which is the game's is the player's call; refused, both named.
  sys.fileSystem.AddFile(record + ".ostvane-old", "an earlier record");
  integration::Delivery again = Deliver();
  EXPECT_EQ(again.outcome, DeliveryOutcome::Failed);
  EXPECT_NE(again.message.find("Manifest.ini.ostvane-old"), std::string::npos) << again.message;
  // The set-aside record may be the one the player needs, so the refusal leaves its content as it
  // is.
  EXPECT_EQ(sys.fileSystem.Content(record + ".ostvane-old"), "an earlier record");
}

TEST_F(PackageTest, AnotherFoldersRecordIsNoDestinationForTheRemoval) {
  ASSERT_EQ(Deliver().outcome, DeliveryOutcome::Installed);
  // Another folder holds the same files, byte for byte: the removal would
  // take them were it to go where a crafted record says.
  const std::string other = "C:\\Documents\\Saves";
  // The contents match what the package installed, so comparing bytes would not protect this
  // folder; the removal has to hold to the folder it was given.
  for (const auto& [name, content] : testsupport::DemoPackageInstalls())
    sys.fileSystem.AddFile(other + "\\" + name, content);
  const auto otherBefore = sys.fileSystem.FilesBelow(other);
  const std::string record = sys.shell.localAppData + "\\Programs\\Ostvane\\Installed.ini";
  std::string text = sys.fileSystem.Content(record);
  ASSERT_NE(text.find("Game=C:\\Games\\UT"), std::string::npos) << text;
  // The 16 characters replaced are "Game=" with 5 and "C:\Games\UT" with 11. The rest of the
  // record stays sound, so the folder is the one thing wrong with it.
  text.replace(text.find("Game=C:\\Games\\UT"), 16, "Game=" + other);
  sys.fileSystem.RemoveFile(record);
  sys.fileSystem.AddFile(record, text);

  cli::CommandLine line =
      cli::ParseCommandLine(cli::SplitArguments("/remove /silent /dir=C:\\Games\\UT"), "C:\\");
  cli::RunRemoval(line, sys.services);
  EXPECT_EQ(sys.fileSystem.FilesBelow(other), otherBefore);
  // The game asked for is the one the package goes from, by the package
  // beside the program.
  EXPECT_FALSE(sys.fileSystem.FileExists(std::string(kGame) + "\\System\\OstvaneDemo.u"));
}

TEST_F(PackageTest, AnElevatedRunRefusesAJournalReachedThroughALinkAndChangesNothing) {
  // A standard process wrote a journal and commit into the game, and made
  // Textures a junction to the system's folder.
  sys.fileSystem.AddFile("C:\\Windows\\System32\\kernel32.dll", "the system's");
  sys.fileSystem.AddFile("C:\\Windows\\System32\\kernel32.dll.ostvane-old", "planted");
  // The entry's path has no step upwards and looks as if it lay in the game, yet it leads to the
  // system's folder. Examining the text of the path is therefore not enough; the folders on the
  // way must be looked at.
  sys.fileSystem.AddLink(std::string(kGame) + "\\Textures", "C:\\Windows\\System32");
  integration::Journal journal;
  journal.operation = "install";
  journal.product = "OstvaneDemo";
  journal.committed = true;
  integration::JournalEntry entry;
  entry.path = "Textures\\kernel32.dll";
  // Says a file stood there before, so putting the change right would deal with the set-aside copy
  // above and with kernel32.dll itself.
  entry.existed = true;
  journal.entries.push_back(entry);
  sys.fileSystem.AddFile(std::string(kGame) + "\\System\\InstallOstvane.commit",
                         integration::JournalText(journal, true));
  sys.fileSystem.AddFile(std::string(kGame) + "\\System\\InstallOstvane.undo", "InstallOstvane\n");
  const auto system32 = sys.fileSystem.FilesBelow("C:\\Windows\\System32");

  // The last argument says that the run is elevated; the two that are null are the progress and
  // the waiting notice.
  integration::PreparedDelivery elevated = integration::ChooseRoad(
      sys.fileSystem, sys.registry, sys.shell, Game(), sys.log, nullptr, nullptr, true);
  EXPECT_EQ(elevated.recovery.outcome, integration::Recovery::Outcome::Failed);
  EXPECT_NE(elevated.recovery.message.find("Textures\\kernel32.dll"), std::string::npos)
      << elevated.recovery.message;
  EXPECT_FALSE(elevated.installHere);
  EXPECT_EQ(sys.fileSystem.FilesBelow("C:\\Windows\\System32"), system32);
  EXPECT_TRUE(sys.log.Contains("through a link, C:\\Games\\UT\\Textures"));

  // The unattended run and the removal ask the system whether they are elevated.
  elevated = integration::PreparedDelivery();  // its lock goes with it
  sys.privileges.elevated = true;
  for (const char* arguments :
       {"/silent /dir=C:\\Games\\UT", "/remove /silent /dir=C:\\Games\\UT"}) {
    SCOPED_TRACE(arguments);
    cli::CommandLine line = cli::ParseCommandLine(cli::SplitArguments(arguments), "C:\\");
    // The same command line type serves both kinds of run, and its remove flag decides which one
    // is called.
    int code =
        line.remove ? cli::RunRemoval(line, sys.services) : cli::RunSilent(line, sys.services);
    EXPECT_EQ(code, cli::kInterrupted);
    EXPECT_EQ(sys.fileSystem.FilesBelow("C:\\Windows\\System32"), system32);
  }
}

TEST_F(PackageTest, ARemovalThatLeavesAFileOverIsNoSuccess) {
  ASSERT_EQ(Deliver().outcome, DeliveryOutcome::Installed);
  // The player's settings are open in another program: renamed aside, not deleted.
  sys.fileSystem.removalsRefused = {"UnrealTournament.ini.ostvane-old"};
  cli::CommandLine line =
      cli::ParseCommandLine(cli::SplitArguments("/remove /silent /dir=C:\\Games\\UT"), "C:\\");
  EXPECT_EQ(cli::RunRemoval(line, sys.services), cli::kTaskFailed);
  // The line is out of the ini file although the run reports a failure: the change itself went
  // through, and what failed is deleting the old copy.
  EXPECT_EQ(File("System\\UnrealTournament.ini").find("OstvaneDemo"), std::string::npos);
  // The entry stays for the removal to be run again, which finishes it.
  sys.fileSystem.removalsRefused.clear();
  EXPECT_EQ(cli::RunRemoval(line, sys.services), cli::kDone);
  for (const auto& [path, content] : GameFiles())
    EXPECT_EQ(path.find(".ostvane-"), std::string::npos) << path;
}

TEST_F(PackageTest, ARemovalThatMayNotChangeTheGameRemovesNothingElseEither) {
  ASSERT_EQ(Deliver().outcome, DeliveryOutcome::Installed);
  cli::CommandLine install =
      cli::ParseCommandLine(cli::SplitArguments("/silent /dir=C:\\Games\\UT"), "C:\\");
  ASSERT_EQ(cli::RunSilent(install, sys.services), cli::kDone);  // the shortcuts too
  // The shell's list tells which links were made, not which still exist, so each is looked up on
  // the disk as well. A shortcut removed by the refused run would be missing from the result.
  auto shortcuts = [&] {
    std::vector<std::string> there;
    for (const auto& [file, link] : sys.shell.links)
      if (sys.fileSystem.FileExists(file)) there.push_back(file);
    return there;
  };
  const auto links = shortcuts();
  // Without any shortcut the comparisons below would set two empty lists side by side and prove
  // nothing.
  ASSERT_FALSE(links.empty());
  cli::CommandLine line =
      cli::ParseCommandLine(cli::SplitArguments("/remove /silent /dir=C:\\Games\\UT"), "C:\\");
  // Another program is changing the game all the while.
  auto other = sys.fileSystem.LockChanges(std::string(kGame) + "\\System\\InstallOstvane.lock", 0);
  ASSERT_TRUE(other);
  EXPECT_EQ(cli::RunRemoval(line, sys.services), cli::kGameBusy);
  EXPECT_EQ(shortcuts(), links);
  EXPECT_TRUE(sys.fileSystem.FileExists(std::string(kGame) + "\\System\\OstvaneDemo.u"));
  // Lets go of the lock so that the second refusal can come from the unreadable journal alone.
  other.reset();
  // An earlier run's journal that cannot be read.
  sys.fileSystem.AddFile(std::string(kGame) + "\\System\\InstallOstvane.journal", "not a journal");
  EXPECT_EQ(cli::RunRemoval(line, sys.services), cli::kInterrupted);
  EXPECT_EQ(shortcuts(), links);
  EXPECT_TRUE(sys.fileSystem.FileExists(std::string(kGame) + "\\System\\OstvaneDemo.u"));
}

TEST_F(PackageTest, AnUpgradeThatEditsAFileTheOlderVersionShippedKeepsIt) {
  // Builds both versions from the demo package. With ships set, the package brings Extra.ini as a
  // file; without it, the package just adds a line to an Extra.ini it expects to find.
  auto package = [](const std::string& version, bool ships) {
    auto files = testsupport::DemoPackageFiles();
    for (auto& file : files)
      if (file.name == "System\\Manifest.ini") {
        // Replaces the 11 characters of "Version=100". The new number has to go into the manifest,
        // because that is where the recorded version comes from.
        file.content.replace(file.content.find("Version=100"), 11, "Version=" + version);
        file.content.insert(
            file.content.find("Folder="),
            ships ? "File=(Src=System\\Extra.ini)\r\n" : "AddIni=System\\Extra.ini,A.B=C\r\n");
      }
    if (ships) files.push_back({"System\\Extra.ini", "[A]\r\nX=1\r\n"});
    return testsupport::WriteUmod(files);
  };
  ReplacePackage(package("100", true));
  ASSERT_EQ(Deliver().outcome, DeliveryOutcome::Installed);
  // The upgrade depends on this record: it tells which files the earlier version brought, and thus
  // which ones the new version no longer ships.
  std::optional<integration::InstalledGame> earlier = integration::RecordedGame(
      sys.fileSystem, sys.shell, kGame, integration::InstallForm::PerUser);
  ASSERT_TRUE(earlier);
  ReplacePackage(package("101", false));
  integration::Delivery upgrade = Deliver();
  EXPECT_EQ(upgrade.outcome, DeliveryOutcome::Installed) << upgrade.message;
  // Extra.ini is missing from the new file list and would go with the old version, but the new
  // version edits it. "A.B=C" means key B with value C in section A, so the old X=1 stays and B=C
  // follows it.
  EXPECT_EQ(File("System\\Extra.ini"), "[A]\r\nX=1\r\nB=C\r\n");
  EXPECT_EQ(Record().Value("OstvaneDemo", "Version"), "101");
}
