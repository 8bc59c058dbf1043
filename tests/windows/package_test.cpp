// The package into the game the player chose, under Wine: a game known only
// in the user's own registry (as store copies are) gets the package in its
// own folder, page 4 showing the copy; a damaged package is refused.
#include "tests/windows/journey_fixture.h"

#include <commctrl.h>

namespace {

// A package large enough that its copy can be seen: a music file of `mb`
// megabytes beside the demo's files.
std::string LargePackage(std::size_t mb) {
  auto files = testsupport::DemoPackageFiles();
  std::string music(mb << 20, '\0');
  for (std::size_t i = 0; i < music.size(); i += 4096) music[i] = static_cast<char>(i >> 12);
  files.insert(files.begin(), {"Music\\Kallomere.umx", music});
  // The manifest lists it in the mod's group.
  for (auto& file : files)
    if (file.name == "System\\Manifest.ini") {
      std::string group = "[OstvaneGroup]\r\n";
      file.content.insert(file.content.find(group) + group.size(),
                          "File=(Src=Music\\Kallomere.umx)\r\n");
    }
  return testsupport::WriteUmod(files);
}

}  // namespace

TEST_F(Journey, AGameKnownOnlyToTheUserGetsThePackageInItsOwnFolder) {
  std::string root = InstallGame();
  driver::RegisterGame(root, HKEY_CURRENT_USER, 0);
  WithPackageHandler();  // the shell's road would reach no game: it is not taken
  WithPackage(LargePackage(300));
  auto& w = Start();
  NextTo("DirectoryListBox1");
  EXPECT_TRUE(driver::WaitUntil([&] { return w.Text("Label2") == root; })) << w.Text("Label2");
  NextTo("CheckBox1");
  NextTo("Memo1");
  w.Next();
  // The copy on screen: the bar shown and on its way.
  HWND bar = nullptr;
  ASSERT_TRUE(driver::WaitUntil(
      [&] {
        bar = w.Control("ProgressBar1");
        LRESULT at = bar && IsWindowVisible(bar) ? SendMessageW(bar, PBM_GETPOS, 0, 0) : 0;
        return at > 0 && at < 90;
      },
      60000));
  driver::SaveScreenshot(w.Form(), "page4-installing");
  // The window answers while the copy runs.
  DWORD_PTR answer = 0;
  EXPECT_TRUE(SendMessageTimeoutW(w.Form(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer));
  ExpectBox(("OstvaneDemo.umod was installed into " + root).c_str(), "Information", {"OK"}, IDOK);
  ASSERT_TRUE(w.WaitForExit());
  EXPECT_EQ(w.ExitCode(), 0u);

  EXPECT_TRUE(driver::Starts(handler).empty());
  for (const auto& [path, content] : testsupport::DemoPackageInstalls())
    EXPECT_EQ(driver::ReadTextFile(root + "\\" + path), content) << path;
  EXPECT_EQ(driver::ReadTextFile(root + "\\Music\\Kallomere.umx").size(), 300u << 20);
  std::string record = driver::ReadTextFile(root + "\\System\\Manifest.ini");
  EXPECT_NE(record.find("Group=OstvaneDemo"), std::string::npos) << record;
  EXPECT_NE(record.find("[OstvaneDemo]\r\nFile=Music\\Kallomere.umx"), std::string::npos) << record;
  EXPECT_FALSE(driver::FolderExists("C:\\UnrealTournament\\System"));
}

TEST_F(Journey, ADamagedPackageIsRefusedAndNothingOfItIsWritten) {
  std::string root = PrepareEverything();
  std::string damaged = testsupport::DemoPackage();
  damaged.resize(damaged.size() - 100);  // an interrupted download
  WithPackage(damaged);
  auto& w = Start();
  ToPageFour();
  w.Next();
  ExpectBox("OstvaneDemo.umod is damaged or incomplete. Download it again.", "Error", {"OK"}, IDOK);
  ASSERT_TRUE(w.WaitForExit());
  EXPECT_TRUE(driver::Starts(handler).empty());  // nothing opened it
  EXPECT_FALSE(driver::FileExists(root + "\\System\\OstvaneDemo.u"));
  EXPECT_EQ(driver::ReadTextFile(root + "\\System\\Manifest.ini").find("Ostvane"),
            std::string::npos);
}
