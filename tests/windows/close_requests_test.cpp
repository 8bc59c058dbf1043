// Close requests from outside the form: the task-bar window's Close, a
// polite end from a task manager, and any of them while a box is up.
#include "tests/windows/journey_fixture.h"

namespace {

// The ways a close request reaches the program from outside the form.
struct Request {
  const char* name;
  bool toOwner;  // the task-bar window rather than the form
  UINT message;
  WPARAM wParam;
};
const Request kRequests[] = {
    {"task-bar Close", true, WM_SYSCOMMAND, SC_CLOSE},
    {"WM_CLOSE to the task-bar window", true, WM_CLOSE, 0},
    {"WM_CLOSE to the form", false, WM_CLOSE, 0},
};

}  // namespace

class CloseRequests : public Journey {
 protected:
  void Send(const Request& r) {
    PostMessageW(r.toOwner ? wizard->Owner() : wizard->Form(), r.message, r.wParam, 0);
  }
  std::size_t Boxes() { return driver::TopLevelWindows(wizard->ProcessId(), L"#32770").size(); }
};

TEST_F(CloseRequests, BeforeStepFourEachAsksTheQuestion) {
  PrepareEverything();
  for (const Request& r : kRequests) {
    SCOPED_TRACE(r.name);
    auto& w = Start();
    NextTo("DirectoryListBox1");
    Send(r);
    ExpectBox("Configuration not finished. Do you still want to exit ? ", "Confirm",
              {"&Yes", "&No"}, IDNO);
    EXPECT_FALSE(w.WaitForExit(500));
    EXPECT_TRUE(w.Visible("DirectoryListBox1"));
    Send(r);
    ExpectBox("Configuration not finished. Do you still want to exit ? ", "Confirm",
              {"&Yes", "&No"}, IDYES);
    EXPECT_TRUE(w.WaitForExit());
    EXPECT_TRUE(NothingWritten());
  }
}

TEST_F(CloseRequests, AfterStepFourEachRunsTheClosingOnce) {
  PrepareEverything();
  for (const Request& r : kRequests) {
    SCOPED_TRACE(r.name);
    auto& w = Start();
    ToPageFour();
    Send(r);
    EXPECT_TRUE(w.WaitForExit());
  }
  ASSERT_TRUE(driver::WaitForStarts(handler, 3));
  // A closing run twice would start a fourth, a little later.
  EXPECT_FALSE(driver::WaitForStarts(handler, 4, 2000));
  EXPECT_EQ(driver::Starts(handler).size(), 3u);
}

// While a box of step 4 is up, nothing else starts: not the question, not
// a second run of the step; once it is answered, step 4 goes on and ends.
TEST_F(CloseRequests, WhileAStepFourBoxIsUpNothingStarts) {
  PrepareEverything();
  driver::MakeFolders(DesktopLink());  // the desktop shortcut cannot be saved
  auto& w = Start();
  NextTo("DirectoryListBox1");
  NextTo("CheckBox1");
  w.Next();
  auto box = w.WaitForBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "Cant create shortcut on Desktop");
  for (const Request& r : kRequests) Send(r);
  Sleep(1500);
  EXPECT_EQ(Boxes(), 1u);
  EXPECT_FALSE(driver::FolderExists(programs + "\\Ostvane"));  // step 4 waits for the box
  w.PressBoxButton(*box, IDOK);
  ASSERT_TRUE(w.WaitVisible("Memo1"));
  EXPECT_TRUE(w.NoBoxWithin(1500));
  EXPECT_TRUE(w.Running());
  EXPECT_TRUE(driver::FileExists(MenuLink()));
  EXPECT_EQ(driver::GetString(HKEY_CLASSES_ROOT, ".usa", ""), "UTSave");
}

// The closing's own box: a close request meanwhile runs nothing twice.
TEST_F(CloseRequests, WhileTheClosingsBoxIsUpTheClosingDoesNotRunAgain) {
  std::string root = InstallGame();
  driver::RegisterGame(root);  // no package beside the program
  auto& w = Start();
  ToPageFour();
  w.Next();
  auto box = w.WaitForBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "Cant find OstvaneDemo.umod");
  for (const Request& r : kRequests) Send(r);
  Sleep(1500);
  EXPECT_EQ(Boxes(), 1u);
  w.PressBoxButton(*box, IDOK);
  EXPECT_TRUE(w.NoBoxWithin(1500));
  EXPECT_TRUE(w.WaitForExit());
}

// A failure of the shell other than a missing handler is told in the
// system's own words.
TEST_F(CloseRequests, PackageHandlerThatCannotStartIsToldInTheSystemsWords) {
  std::string root = InstallGame();
  driver::RegisterGame(root);
  WithPackage();
  driver::SetString(HKEY_CLASSES_ROOT, ".umod", "", kPackageClass);
  driver::SetString(HKEY_CLASSES_ROOT, std::string(kPackageClass) + "\\shell\\open\\command", "",
                    "\"" + handlerFolder / "missing.exe" + "\" \"%1\"");
  auto& w = Start();
  ToPageFour();
  w.Next();
  auto box = w.WaitForBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->caption, "Error");
  EXPECT_EQ(box->text.rfind("Cant open OstvaneDemo.umod: ", 0), 0u) << box->text;
  EXPECT_EQ(box->text.find("no program is registered"), std::string::npos) << box->text;
  w.PressBoxButton(*box, IDOK);
  EXPECT_TRUE(w.WaitForExit());
}
