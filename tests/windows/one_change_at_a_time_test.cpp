// Two programs changing one game at once: the second waits for the first,
// says why, and refuses when it does not end in time; the game is whole at
// the version the one that installed reports.
#include "cli/exit_codes.h"
#include "tests/windows/journey_fixture.h"

namespace {

// The demo's files and a dozen textures of 4 MB: an install that lasts a while.
std::string LargePackage(char version) {
  auto files = testsupport::DemoPackageFiles();
  std::string lines;
  for (int i = 0; i < 12; ++i) {
    std::string name = "Textures\\Busy" + std::to_string(i) + ".utx";
    files.insert(files.begin(), {name, std::string(4u << 20, static_cast<char>(version + i))});
    lines += "File=(Src=" + name + ")\r\n";
  }
  for (auto& file : files)
    if (file.name == "System\\Manifest.ini") {
      std::string group = "[OstvaneGroup]\r\n";
      file.content.insert(file.content.find(group) + group.size(), lines);
    }
  return testsupport::WriteUmod(files);
}

}  // namespace

class OneChangeAtATime : public Journey {
 protected:
  void SetUp() override {
    Journey::SetUp();
    root = InstallGame();  // known to no installer: this program installs it
    lock = root + "\\System\\InstallOstvane.lock";
  }
  std::string Arguments(const std::string& log) {
    return "/silent /tasks=desktop,package /dir=\"" + root + "\" /log=\"" + program / log + "\"";
  }
  std::string root, lock;
};

TEST_F(OneChangeAtATime, AGameAnotherProgramKeepsChangingIsRefusedWithNothingWritten) {
  WithPackage();
  const std::string ini = driver::ReadTextFile(root + "\\System\\UnrealTournament.ini");
  const std::string record = driver::ReadTextFile(root + "\\System\\Manifest.ini");
  // Another copy holds the game's lock all the while.
  platform::win32::UniqueFile other(CreateFileW(platform::win32::Widen(lock).c_str(),
                                                GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                                                OPEN_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  ASSERT_TRUE(other);
  DWORD start = GetTickCount();
  driver::CommandRun run = driver::RunWizard(program.path(), Arguments("run.log"), 120000);
  EXPECT_EQ(run.exitCode, static_cast<DWORD>(cli::kGameBusy));
  EXPECT_GE(GetTickCount() - start, 10000u) << "it waited a while first";
  EXPECT_TRUE(NothingWritten());
  EXPECT_EQ(driver::ReadTextFile(root + "\\System\\UnrealTournament.ini"), ini);
  EXPECT_EQ(driver::ReadTextFile(root + "\\System\\Manifest.ini"), record);
  EXPECT_FALSE(driver::FileExists(root + "\\System\\OstvaneDemo.u"));
  std::string log = driver::ReadTextFile(program / "run.log");
  EXPECT_NE(log.find("Another copy of this program is changing " + root), std::string::npos) << log;
  // Let go, the next run has the lock at once.
  other.reset();
  EXPECT_FALSE(driver::FileExists(lock));
  EXPECT_EQ(driver::RunWizard(program.path(), Arguments("again.log"), 120000).exitCode,
            static_cast<DWORD>(cli::kDone));
  EXPECT_EQ(driver::ReadTextFile(program / "again.log").find("waiting"), std::string::npos);
}

TEST_F(OneChangeAtATime, TwoInstallsStartedTogetherLeaveTheGameWhole) {
  const std::string package = LargePackage('a');
  WithPackage(package);
  // The second starts while the first holds the lock (it shows as a file
  // while held); an install that ended too soon is tried again.
  bool together = false;
  DWORD first = STILL_ACTIVE, second = STILL_ACTIVE;
  for (int attempt = 0; attempt < 4 && !together; ++attempt) {
    driver::WizardProcess one(program.path(), "", Arguments("one.log"));
    DWORD start = GetTickCount();
    while (one.Running() && !driver::FileExists(lock) && GetTickCount() - start < 60000) {
    }
    together = one.Running();
    driver::CommandRun two = driver::RunWizard(program.path(), Arguments("two.log"), 120000);
    start = GetTickCount();
    while (one.Running() && GetTickCount() - start < 120000) Sleep(50);
    first = one.ExitCode();
    second = two.exitCode;
  }
  ASSERT_TRUE(together) << "the first install always ended before the second began";
  std::string two = driver::ReadTextFile(program / "two.log");
  EXPECT_EQ(first, static_cast<DWORD>(cli::kDone));
  EXPECT_TRUE(second == static_cast<DWORD>(cli::kDone) ||
              second == static_cast<DWORD>(cli::kGameBusy))
      << second;
  EXPECT_NE(two.find("is changing \"" + root + "\": waiting for it"), std::string::npos) << two;
  // The second never took the first's journal for an interrupted run.
  EXPECT_EQ(two.find("an earlier run was cut off"), std::string::npos) << two;
  // Whole: every file the package's bytes, nothing of ours left over.
  auto files = testsupport::DemoPackageFiles();
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(driver::ReadTextFile(root + "\\Textures\\Busy" + std::to_string(i) + ".utx"),
              std::string(4u << 20, static_cast<char>('a' + i)));
  EXPECT_EQ(driver::ReadTextFile(root + "\\System\\OstvaneDemo.u"),
            testsupport::DemoPackageInstalls()[0].second);
  EXPECT_FALSE(driver::FileExists(root + "\\System\\InstallOstvane.journal"));
  EXPECT_FALSE(driver::FileExists(root + "\\System\\InstallOstvane.commit"));
  EXPECT_FALSE(driver::FileExists(lock));
}

TEST_F(OneChangeAtATime, TheWizardSaysWhyItWaitsAndThenThatNothingWasChanged) {
  WithPackage();
  platform::win32::UniqueFile other(CreateFileW(platform::win32::Widen(lock).c_str(),
                                                GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                                                OPEN_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  ASSERT_TRUE(other);
  auto& w = Start(root);
  NextTo("DirectoryListBox1");
  NextTo("CheckBox1");
  NextTo("Memo1");
  w.Next();
  // The window answers meanwhile, and its page says why nothing happens yet.
  ASSERT_TRUE(driver::WaitUntil(
      [&] { return w.Text("Memo1").find("Another copy of this program") != std::string::npos; }));
  EXPECT_NE(w.Text("Memo1").find("Waiting for it"), std::string::npos) << w.Text("Memo1");
  driver::SaveScreenshot(w.Form(), "page4-waiting-for-another-copy");
  // It gives up after a while (15 s) and says so.
  auto box = w.WaitForBox(60000);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "Another copy of this program is changing " + root +
                           ". Run this program again once it has finished: nothing was changed");
  EXPECT_EQ(box->caption, "Error");
  w.PressBoxButton(*box, IDOK);
  EXPECT_TRUE(w.WaitForExit());
  EXPECT_FALSE(driver::FileExists(root + "\\System\\OstvaneDemo.u"));
}
