/*
 * Walks the wizard's form through its pages on the fixture's simulated system and checks how it
 * ends: by quitting early, by finishing, or by the session ending. A test first sets up files,
 * registry and scripted answers in sys, then moves with Next, ReachOptions or Quit, and finally
 * reads the boxes shown and the requests made to the shell. Resetting form makes the next use
 * start a new wizard, while sys keeps its state, so tests with several rounds clear the recorded
 * lists themselves. With the game registered, finishing hands the package to the shell; the tests
 * that leave it unregistered have the files installed by the program or its elevated part.
 */
#include "base/texts.h"
#include "tests/wizard/wizard_test_fixture.h"

using platform::BoxAnswer;

// Runs nine rounds, three answers on each of pages 1 to 3. Closing the box without an answer
// counts as No.
TEST_F(WizardTest, QuitBeforeTheEndAsksAndOnlyYesCloses) {
  struct Case {
    BoxAnswer answer;
    bool closes;
  } cases[] = {{BoxAnswer::No, false}, {BoxAnswer::Closed, false}, {BoxAnswer::Yes, true}};
  InstallGame();
  for (int page = 1; page <= 3; ++page) {
    for (const Case& c : cases) {
      // The Yes round leaves a closed form behind, so each round starts a new one and walks to its
      // page again.
      form.reset();
      sys.dialogs.shown.clear();
      if (page >= 2) Next();
      if (page >= 3) {
        OpenFolder("C:\\Games\\UT");
        Next();
      }
      ASSERT_EQ(Form().Step, page);
      bool closed = false;
      Form().OnClosed = [&] { closed = true; };
      sys.dialogs.answers = {c.answer};
      Quit();
      ASSERT_EQ(sys.dialogs.shown.size(), 1u);
      const auto& box = sys.dialogs.shown[0];
      EXPECT_EQ(box.text, "Configuration not finished. Do you still want to exit ? ");
      EXPECT_EQ(box.caption, "Confirm");
      EXPECT_EQ(box.buttons, platform::BoxButtons::YesNo);
      EXPECT_EQ(closed, c.closes);
      EXPECT_EQ(Form().Step, page);
      // Quitting before page 4 must leave no trace, whatever the answer: shortcuts and
      // associations are not written until the options page is left with Next.
      EXPECT_TRUE(sys.shell.opened.empty());
      EXPECT_TRUE(sys.shell.links.empty());
      EXPECT_TRUE(sys.registry.writes.empty());
    }
  }
}

TEST_F(WizardTest, FinishedCloseOpensThePackageBesideTheProgram) {
  InstallGame();
  RegisterGame("C:\\Games\\UT");  // the game's installer finds it: the written road
  sys.fileSystem.SetProgramFolder("D:\\Mod Setup\\");
  sys.fileSystem.AddFile("D:\\Mod Setup\\OstvaneDemo.umod", testsupport::DemoPackage());
  // A decoy in the game's folder: the package beside the program has to be chosen even though the
  // same file name exists here.
  sys.fileSystem.AddFile("C:\\Games\\UT\\System\\OstvaneDemo.umod",
                         testsupport::DemoPackage());  // must not be the one
  ReachOptions();
  Next();
  bool closed = false;
  Form().OnClosed = [&] { closed = true; };
  sys.application.Dispatch([&] { Form().Close(); });  // the window's close command on page 4
  EXPECT_TRUE(closed);
  EXPECT_TRUE(sys.dialogs.shown.empty());
  ASSERT_EQ(sys.shell.opened.size(), 1u);
  EXPECT_EQ(sys.shell.opened[0].file, "D:\\Mod Setup\\OstvaneDemo.umod");
  EXPECT_EQ(sys.shell.opened[0].folder, "D:\\Mod Setup\\");
  // The program's folder becomes the working folder before the package opens. It reads back
  // without the trailing backslash, while the folder passed to the shell keeps it.
  EXPECT_EQ(sys.fileSystem.WorkingFolder(), "D:\\Mod Setup");
}

TEST_F(WizardTest, FinishedCloseReportsAMissingOrUnopenablePackage) {
  InstallGame();
  RegisterGame("C:\\Games\\UT");  // the game's installer finds it: the written road
  ReachOptions();
  Next();
  bool closed = false;
  Form().OnClosed = [&] { closed = true; };
  // On page 4 Next finishes the wizard. A missing package is reported in a box with only OK, and
  // the form closes all the same.
  Next();
  EXPECT_TRUE(closed);
  ASSERT_EQ(sys.dialogs.shown.size(), 1u);
  EXPECT_EQ(sys.dialogs.shown[0].text, "Cant find OstvaneDemo.umod");
  EXPECT_EQ(sys.dialogs.shown[0].caption, "Confirm");
  EXPECT_EQ(sys.dialogs.shown[0].buttons, platform::BoxButtons::Ok);
  EXPECT_TRUE(sys.shell.opened.empty());

  form.reset();
  sys.dialogs.shown.clear();
  sys.fileSystem.AddFile("C:\\Setup\\OstvaneDemo.umod", testsupport::DemoPackage());
  // InstallGame supplies no Setup.exe, so with no program registered for the package there is
  // nothing to fall back on and the box appears.
  sys.shell.openResult = {platform::ShellResult::Status::NoAssociation, ""};
  ReachOptions();
  Next();
  Next();
  EXPECT_EQ(sys.BoxTexts(), std::vector<std::string>{
                                "Cant open OstvaneDemo.umod: no program is registered to open it"});
  EXPECT_TRUE(Form().Closed());
}

TEST_F(WizardTest, ProgramFolderThatCannotBeEnteredKeepsPageFour) {
  InstallGame();
  RegisterGame("C:\\Games\\UT");  // the game's installer finds it: the written road
  sys.fileSystem.AddFile("C:\\Setup\\OstvaneDemo.umod", testsupport::DemoPackage());
  ReachOptions();
  Next();
  // Denied only after page 4 is reached, so the failure falls in the finishing step. Entering the
  // folder comes before opening the package, hence no request reaches the shell and the player can
  // try again.
  sys.fileSystem.DenyEntry("C:\\Setup");
  Next();
  EXPECT_EQ(sys.BoxTexts(), std::vector<std::string>{"File access denied."});
  EXPECT_FALSE(Form().Closed());
  EXPECT_TRUE(sys.shell.opened.empty());
  EXPECT_TRUE(Form().Memo1.Visible());
}

TEST_F(WizardTest, EndingTheSessionOnlyAsks) {
  InstallGame();
  RegisterGame("C:\\Games\\UT");  // the game's installer finds it: the written road
  sys.fileSystem.AddFile("C:\\Setup\\OstvaneDemo.umod", testsupport::DemoPackage());
  sys.dialogs.answers = {BoxAnswer::No};
  EXPECT_FALSE(Form().QueryEndSession());
  sys.dialogs.answers = {BoxAnswer::Yes};
  EXPECT_TRUE(Form().QueryEndSession());
  ReachOptions();
  Next();
  EXPECT_TRUE(Form().QueryEndSession());
  // Three queries but two boxes: the one made on page 4 is allowed without asking, since the
  // configuration is finished by then. Even a Yes merely permits the session to end; the form
  // stays open and the package unopened.
  EXPECT_EQ(sys.dialogs.shown.size(), 2u);
  EXPECT_TRUE(sys.shell.opened.empty());
  EXPECT_FALSE(Form().Closed());
}

TEST_F(WizardTest, EndingTheSessionDuringTheQuitQuestionAsksNothingMore) {
  InstallGame();
  RegisterGame("C:\\Games\\UT");  // the game's installer finds it: the written road
  // Starts as true so that the check below also fails if the callback never runs.
  bool allowed = true;
  // Runs while the quit question is on the screen, so the query arrives nested inside Quit and
  // must be refused without a second box.
  sys.dialogs.whileShown = [&] { allowed = Form().QueryEndSession(); };
  sys.dialogs.answers = {BoxAnswer::No};
  Quit();
  EXPECT_FALSE(allowed);  // the question is unanswered: the session waits
  EXPECT_EQ(sys.dialogs.shown.size(), 1u);
  EXPECT_FALSE(Form().Closed());
}

// When nothing is registered for ".umod" files, the game's own package
// installer takes the package; other failures show the system's words.
TEST_F(WizardTest, PackageFallsBackToTheGamesSetupExe) {
  using Status = platform::ShellResult::Status;
  // An empty ShellResult means success. The run result matters only when open gives NoAssociation
  // and Setup.exe is present; any other failure is shown at once, without trying Setup.exe.
  struct Case {
    const char* name;
    platform::ShellResult open;
    bool setupPresent;
    platform::ShellResult run;
    std::vector<std::string> boxes;
    // Counts what the shell was asked to start: 1 is the package alone, 2 is the package and then
    // Setup.exe. When Setup.exe fails as well, the box still gives the first reason, that no
    // program is registered.
    std::size_t requests;
  } cases[] = {
      {"handler registered", {}, true, {}, {}, 1},
      {"no handler, Setup.exe starts", {Status::NoAssociation, ""}, true, {}, {}, 2},
      {"no handler, no Setup.exe",
       {Status::NoAssociation, ""},
       false,
       {},
       {"Cant open OstvaneDemo.umod: no program is registered to open it"},
       1},
      {"no handler, Setup.exe fails to start",
       {Status::NoAssociation, ""},
       true,
       {Status::Failed, "Access is denied"},
       {"Cant open OstvaneDemo.umod: no program is registered to open it"},
       2},
      {"access denied",
       {Status::Failed, "Access is denied"},
       true,
       {},
       {"Cant open OstvaneDemo.umod: Access is denied"},
       1},
      {"elevation cancelled",
       {Status::Failed, "The operation was canceled by the user"},
       true,
       {},
       {"Cant open OstvaneDemo.umod: The operation was canceled by the user"},
       1},
  };
  sys.fileSystem.AddFile("C:\\Setup\\OstvaneDemo.umod", testsupport::DemoPackage());
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own root, UT0 to UT5, because files stay in sys between rounds: a
    // Setup.exe added for one case would otherwise be found by the case that needs it absent.
    std::string root = "C:\\Games\\UT" + std::to_string(n++);
    InstallGame(root);
    RegisterGame(root);  // the game's installer finds it: the written road
    if (c.setupPresent) sys.fileSystem.AddFile(root + "\\System\\Setup.exe");
    sys.shell.openResult = c.open;
    sys.shell.runResult = c.run;
    sys.shell.opened.clear();
    sys.dialogs.shown.clear();
    form.reset();
    ReachOptions(root);
    Next();
    Next();
    EXPECT_TRUE(Form().Closed());
    EXPECT_EQ(sys.BoxTexts(), c.boxes);
    ASSERT_EQ(sys.shell.opened.size(), c.requests);
    EXPECT_EQ(sys.shell.opened[0].file, "C:\\Setup\\OstvaneDemo.umod");
    EXPECT_EQ(sys.shell.opened[0].parameters, "");
    if (c.requests == 2) {
      EXPECT_EQ(sys.shell.opened[1].file, root + "\\system\\Setup.exe");
      // The package's path is quoted so that Setup.exe would receive it as one argument even with
      // spaces in it.
      EXPECT_EQ(sys.shell.opened[1].parameters, "install \"C:\\Setup\\OstvaneDemo.umod\"");
      EXPECT_EQ(sys.shell.opened[1].folder, root + "\\system");
    }
    for (const auto& box : sys.dialogs.shown) EXPECT_EQ(box.caption, "Error");
  }
}

TEST_F(WizardTest, AGameOnlyAdministratorsMayChangeIsInstalledByOneElevatedPart) {
  const std::string root = "C:\\Program Files (x86)\\Unreal Tournament";
  InstallGame(root);
  sys.fileSystem.AddFile("C:\\Setup\\OstvaneDemo.umod", testsupport::DemoPackage());
  // Protecting the parent covers the game's folder below it. The desktop lies outside, so the
  // shortcut can still be written without elevation.
  sys.privileges.Protect("C:\\Program Files (x86)");
  ReachOptions(root);
  // The shield belongs to the press that will ask for an administrator. On the options page Next
  // only writes the player's own things, so it appears on page 4.
  EXPECT_FALSE(Form().bnNext.Shield());
  Next();
  ASSERT_EQ(Form().Step, 4);
  EXPECT_TRUE(Form().bnNext.Shield());
  // The shortcuts are the player's own, written by the player's run.
  EXPECT_TRUE(sys.fileSystem.FileExists("C:\\Users\\player\\Desktop\\Ostvane.lnk"));
  Form().WindowNumber = "777";
  std::vector<int> shown;
  // Plays the elevated process: it reports progress to the form while Next is still waiting for
  // it, and its 0 counts as success. The positions are noted at once because the form closes
  // afterwards.
  sys.shell.elevatedRun = [&](const std::string&) {
    for (int percent : {10, 60, 100}) {
      Form().ElevatedProgress(percent);
      shown.push_back(Form().ProgressBar1.Position());
    }
    return 0;
  };
  Next();
  ASSERT_EQ(sys.shell.elevated.size(), 1u);
  EXPECT_EQ(sys.shell.elevated[0].file, "C:\\Setup\\InstallOstvane.exe");
  EXPECT_EQ(sys.shell.elevated[0].parameters, "/silent /forwindow=777 /dir=\"" + root + "\"");
  EXPECT_EQ(shown, (std::vector<int>{10, 60, 100}));
  // Nothing of the game's was touched by the player's run itself.
  EXPECT_FALSE(sys.fileSystem.FileExists(root + "\\System\\OstvaneDemo.u"));
  ASSERT_EQ(sys.dialogs.shown.size(), 1u);
  EXPECT_EQ(sys.dialogs.shown[0].text, base::Format(base::TextId::Installed, {root}));
  EXPECT_TRUE(Form().Closed());
}

TEST_F(WizardTest, ConsentNotGivenInstallsNothingAndSaysWhy) {
  const std::string root = "C:\\Program Files (x86)\\Unreal Tournament";
  InstallGame(root);
  sys.fileSystem.AddFile("C:\\Setup\\OstvaneDemo.umod", testsupport::DemoPackage());
  sys.privileges.Protect("C:\\Program Files (x86)");
  // The elevated part never starts, so the box has to give both halves: why an administrator was
  // needed and the system's own words for the failure. The wizard then closes with the game
  // untouched.
  sys.shell.elevatedResult = {platform::ShellResult::Status::Failed,
                              "The operation was canceled by the user."};
  ReachOptions(root);
  Next();
  Next();
  ASSERT_EQ(sys.dialogs.shown.size(), 1u);
  EXPECT_NE(
      sys.dialogs.shown[0].text.find("only an administrator may change the game's folder " + root),
      std::string::npos)
      << sys.dialogs.shown[0].text;
  EXPECT_NE(sys.dialogs.shown[0].text.find("The operation was canceled by the user."),
            std::string::npos);
  EXPECT_FALSE(sys.fileSystem.FileExists(root + "\\System\\OstvaneDemo.u"));
  EXPECT_TRUE(Form().Closed());
}

TEST_F(WizardTest, AGameThePlayerMayChangeNeverAsksForAnAdministrator) {
  InstallGame();
  sys.fileSystem.AddFile("C:\\Setup\\OstvaneDemo.umod", testsupport::DemoPackage());
  // Running elevated must not by itself bring up the shield or an elevated part; what counts is
  // that this game's folder is not protected. The player's own run then installs the files
  // directly.
  sys.privileges.elevated = true;  // as Wine starts every program
  ReachOptions();
  Next();
  EXPECT_FALSE(Form().bnNext.Shield());
  Next();
  EXPECT_TRUE(sys.shell.elevated.empty());
  EXPECT_TRUE(sys.fileSystem.FileExists("C:\\Games\\UT\\System\\OstvaneDemo.u"));
}
