// A game on a share whose server is gone: every look inside its folder
// answers only after half a minute (a FUSE folder that scripts/test mounts at
// C:\Net). Page 2 opens at once, the window answers all the while, and
// choosing another folder or quitting meanwhile works.
#include <cstdlib>

#include "tests/windows/journey_fixture.h"

namespace {

// Whether the window answers within two seconds: this is about never
// hanging, not about speed.
bool Answers(HWND window) {
  DWORD_PTR result;
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &result) != 0;
}

}  // namespace

class LateShare : public Journey {
 protected:
  void SetUp() override {
    Journey::SetUp();
    const char* folder = std::getenv("OSTVANE_LATE_FOLDER");
    const char* release = std::getenv("OSTVANE_LATE_RELEASE");
    if (!folder || !release)
      GTEST_SKIP() << "platform limit: no folder that answers late here (a FUSE mount under "
                      "Wine, which scripts/test makes)";
    late_ = folder;
    release_ = release;
    DeleteFileW(platform::win32::Widen(release_).c_str());
  }
  void TearDown() override {
    // The folder answers from here on: nothing is left waiting on it.
    if (!release_.empty()) driver::WriteTextFile(release_, "");
    Journey::TearDown();
  }

  // Asks the window every 100 ms for `ms`; the questions it left unanswered.
  int UnansweredFor(driver::WizardProcess& w, DWORD ms) {
    int unanswered = 0;
    for (DWORD start = GetTickCount(); GetTickCount() - start < ms; Sleep(100))
      if (!Answers(w.Form())) ++unanswered;
    return unanswered;
  }
  // Waits, asking the window all the while, until `done` holds.
  bool AnsweringUntil(driver::WizardProcess& w, const std::function<bool()>& done,
                      int& unanswered) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(50)) {
      if (done()) return true;
      if (!Answers(w.Form())) ++unanswered;
    }
    return done();
  }

  std::string late_, release_;
};

TEST_F(LateShare, TheWindowAnswersWhileTheGamesFolderDoesNot) {
  driver::RegisterGame(late_ + "\\UT");
  auto& w = Start();
  w.Next();
  ASSERT_TRUE(w.WaitVisible("DirectoryListBox1"));  // the lookup of the game still waits
  EXPECT_EQ(UnansweredFor(w, 3000), 0);

  // Another folder meanwhile: the list goes there at once.
  int unanswered = 0;
  int root = w.FolderEntry("C:\\");
  ASSERT_GE(root, 0);
  w.OpenFolderEntry(root);
  EXPECT_TRUE(AnsweringUntil(
      w, [&] { return w.Text("Label2") == "C:\\"; }, unanswered));
  EXPECT_EQ(unanswered, 0);

  // Into the late folder itself: the list says it is reading, and answers.
  int net = w.FolderEntry("Net");
  ASSERT_GE(net, 0);
  w.OpenFolderEntry(net);
  EXPECT_TRUE(AnsweringUntil(
      w, [&] { return w.FolderEntry("Reading...") >= 0; }, unanswered));
  EXPECT_EQ(UnansweredFor(w, 2000), 0);
  EXPECT_EQ(unanswered, 0);
  driver::SaveScreenshot(w.Form(), "page2-reading-late-folder");

  // Quit meanwhile: asked, and the window goes though the folder still waits.
  w.Click("Button1");
  ExpectBox("Configuration not finished. Do you still want to exit ? ", "Confirm", {"&Yes", "&No"},
            IDYES);
  HWND form = w.Form();
  EXPECT_TRUE(AnsweringUntil(
      w, [&] { return !IsWindow(form); }, unanswered));

  // The share's server comes back: the program ends.
  driver::WriteTextFile(release_, "");
  EXPECT_TRUE(w.WaitForExit(40000));
}
