// The game as today's copies register it, and a game whose package installer
// is not registered for ".umod" files.
#include "tests/windows/journey_fixture.h"

TEST_F(Journey, GameRegisteredOnlyUnderHkcuOrInThe64BitViewIsPreselected) {
  struct Place {
    const char* name;
    HKEY root;
    REGSAM view;
  } places[] = {
      {"HKCU", HKEY_CURRENT_USER, 0},
      {"64-bit view of HKLM", HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY},
  };
  std::string root = InstallGame();
  for (const Place& place : places) {
    SCOPED_TRACE(place.name);
    driver::ForgetGame();
    driver::RegisterGame(root, place.root, place.view);
    auto& w = Start();
    NextTo("DirectoryListBox1");
    EXPECT_TRUE(driver::WaitUntil([&] { return w.Text("Label2") == root; })) << w.Text("Label2");
    NextTo("CheckBox1");  // accepted without browsing
    EXPECT_TRUE(w.WaitVisible("CheckBox3"));
    w.CloseWindow();
    ExpectBox("Configuration not finished. Do you still want to exit ? ", "Confirm",
              {"&Yes", "&No"}, IDYES);
    EXPECT_TRUE(w.WaitForExit());
  }
}

TEST_F(Journey, WithoutAUmodHandlerTheGamesSetupExeInstallsThePackage) {
  std::string root = InstallGame();
  driver::RegisterGame(root);
  WithPackage();
  std::string setup = root + "\\System\\Setup.exe";
  driver::CopyTo(driver::RecorderExe(), setup);
  auto& w = Start();
  ToPageFour();
  w.Next();
  EXPECT_TRUE(w.NoBoxWithin(1500));
  EXPECT_TRUE(w.WaitForExit());
  ASSERT_TRUE(driver::WaitForStarts(setup, 1));
  auto starts = driver::Starts(setup);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].arguments, "install \"" + program / "OstvaneDemo.umod" + "\"");
  EXPECT_EQ(starts[0].folder, root + "\\system");
}
