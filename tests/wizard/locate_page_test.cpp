// Page 2: the folder list, the drive box and the label following each other,
// and folders that answer late.
#include "tests/wizard/wizard_test_fixture.h"

// The first page shows neither: a large working folder must not slow the start.
TEST_F(WizardTest, FolderAndDrivesAreReadWhenPageTwoShowsThem) {
  for (int i = 0; i < 50; ++i) sys.fileSystem.AddFolder("C:\\Start\\f" + std::to_string(i));
  sys.fileSystem.SetWorkingFolder("C:\\Start");
  sys.fileSystem.subfolderReads = sys.fileSystem.driveReads = 0;
  Form();
  EXPECT_EQ(sys.fileSystem.subfolderReads, 0);
  EXPECT_EQ(sys.fileSystem.driveReads, 0);

  Next();
  auto& list = Form().DirectoryListBox1;
  ASSERT_EQ(list.Entries().size(), 52u);
  EXPECT_EQ(list.Entries()[1].text, "Start");
  EXPECT_EQ(list.Entries()[2].text, "f0");
  EXPECT_EQ(list.Selected(), 1);
  EXPECT_EQ(Form().DriveComboBox1.Drives(), std::vector<char>{'C'});
  EXPECT_EQ(Form().DriveComboBox1.Drive(), 'C');
}

TEST_F(WizardTest, DriveBoxFolderListAndLabelFollowEachOther) {
  sys.fileSystem.AddFolder("C:\\Start\\Sub");
  sys.fileSystem.AddFolder("D:\\Data\\Deep");
  sys.fileSystem.SetWorkingFolder("D:\\Data");  // not remembered once the process leaves D:
  sys.fileSystem.SetWorkingFolder("C:\\Start");
  Next();
  auto& f = Form();
  EXPECT_EQ(f.Label2.Caption(), "C:\\Start");  // the drive box's first change event

  sys.application.Dispatch([&] { f.DriveComboBox1.SetDrive('D'); });
  EXPECT_EQ(f.DirectoryListBox1.Directory(), "D:\\");
  EXPECT_EQ(f.Label2.Caption(), "D:\\");

  sys.application.Dispatch([&] { f.DirectoryListBox1.OpenSelected(); });  // the first subfolder
  EXPECT_EQ(f.Label2.Caption(), "D:\\Data");
  sys.application.Dispatch([&] { f.DirectoryListBox1.Select(2); });
  EXPECT_EQ(f.Label2.Caption(), "D:\\Data");
  sys.application.Dispatch([&] { f.DirectoryListBox1.OpenSelected(); });
  EXPECT_EQ(f.Label2.Caption(), "D:\\Data\\Deep");
  EXPECT_TRUE(sys.dialogs.shown.empty());
}

TEST_F(WizardTest, DriveThatCannotBeEnteredKeepsTheFolder) {
  sys.fileSystem.AddFolder("C:\\Start");
  sys.fileSystem.AddFolder("A:\\");
  sys.fileSystem.SetDriveReady('A', false);
  sys.fileSystem.SetWorkingFolder("C:\\Start");
  Next();
  auto& f = Form();
  sys.application.Dispatch([&] { f.DriveComboBox1.SetDrive('A'); });
  EXPECT_EQ(sys.BoxTexts(), std::vector<std::string>{"I/O error 21."});
  EXPECT_EQ(f.DriveComboBox1.Drive(), 'A');
  EXPECT_EQ(f.DirectoryListBox1.Directory(), "C:\\Start");
  EXPECT_EQ(f.Label2.Caption(), "C:\\Start");
}

TEST_F(WizardTest, NetworkStartFolderStaysInViewOnPageTwo) {
  sys.fileSystem.AddFolder("\\\\server\\share\\games\\Sub");
  sys.fileSystem.SetWorkingFolder("\\\\server\\share\\games");
  Next();
  auto& f = Form();
  EXPECT_EQ(f.Step, 2);
  EXPECT_TRUE(f.DirectoryListBox1.Visible());
  EXPECT_EQ(f.DirectoryListBox1.Directory(), "\\\\server\\share\\games");
  EXPECT_EQ(f.Label2.Caption(), "\\\\server\\share\\games");
  EXPECT_EQ(f.DriveComboBox1.Drive(), 0);
  EXPECT_TRUE(sys.dialogs.shown.empty());
  // Choosing a drive still moves there.
  sys.application.Dispatch([&] { f.DriveComboBox1.SetDrive('C'); });
  EXPECT_EQ(f.DirectoryListBox1.Directory(), "C:\\");
}

// Folders are read away from the window's thread, so a drive that fails while
// page 2 is being set up is reported when its read ends, as its own event:
// the page still opens on the game, and Step and the page agree.
TEST_F(WizardTest, ADriveThatFailsWhilePageTwoOpensIsReportedAndThePageOpensOnTheGame) {
  InstallGame("D:\\Games\\UT");
  RegisterGame("D:\\Games\\UT");
  sys.fileSystem.AddFolder("C:\\Start");
  sys.fileSystem.SetWorkingFolder("C:\\Start");
  auto& f = Form();
  sys.fileSystem.SetDriveReady('C', false);  // the drive box's own drive fails
  Next();
  EXPECT_EQ(sys.BoxTexts(), std::vector<std::string>{"I/O error 21."});
  EXPECT_EQ(f.Step, 2);
  EXPECT_FALSE(f.Memo1.Visible());
  EXPECT_TRUE(f.DirectoryListBox1.Visible() && f.DriveComboBox1.Visible() && f.Label1.Visible());
  EXPECT_EQ(f.DirectoryListBox1.Directory(), "D:\\Games\\UT");
  EXPECT_EQ(sys.fileSystem.WorkingFolder(), "D:\\Games\\UT");
  EXPECT_EQ(f.DriveComboBox1.Drive(), 'D');
  EXPECT_EQ(f.Label2.Caption(), "D:\\Games\\UT");
}

// A game on a share whose server is gone: every look at it waits, and the
// window's thread never asks it anything until it has answered.
class LateFolderTest : public WizardTest {
 protected:
  LateFolderTest() {
    InstallGame("N:\\Games\\UT");
    RegisterGame("N:\\Games\\UT");
    sys.fileSystem.AddFolder("C:\\Start\\Sub");
    sys.fileSystem.SetWorkingFolder("C:\\Start");
    sys.fileSystem.SetLate('N', true);
    sys.folders.hold = true;
  }
  // The share's server is back: everything waiting on it answers, in order.
  void ShareAnswers() {
    sys.fileSystem.SetLate('N', false);
    sys.folders.AnswerAll();
  }
  bool ShowsReading() {
    const auto& entries = Form().DirectoryListBox1.Entries();
    return !entries.empty() && entries.back().waiting && entries.back().text == "Reading...";
  }
};

TEST_F(LateFolderTest, PageTwoOpensAtOnceAndMovesToTheGameWhenItAnswers) {
  auto& f = Form();
  Next();
  EXPECT_EQ(f.Step, 2);
  EXPECT_TRUE(f.DirectoryListBox1.Visible() && f.DriveComboBox1.Visible() && f.Label1.Visible());
  EXPECT_TRUE(ShowsReading());  // asked as the list's window asks
  EXPECT_TRUE(f.DirectoryListBox1.Reading());
  EXPECT_EQ(
      f.DirectoryListBox1.EntryPath(static_cast<int>(f.DirectoryListBox1.Entries().size()) - 1),
      "");  // the waiting line opens nothing

  ShareAnswers();
  EXPECT_FALSE(f.DirectoryListBox1.Reading());
  EXPECT_EQ(f.DirectoryListBox1.Directory(), "N:\\Games\\UT");
  EXPECT_EQ(f.Label2.Caption(), "N:\\Games\\UT");
  EXPECT_EQ(f.DriveComboBox1.Drive(), 'N');
  EXPECT_EQ(sys.fileSystem.WorkingFolder(), "N:\\Games\\UT");
  EXPECT_EQ(sys.fileSystem.askedWhileLate, std::vector<std::string>{});
  EXPECT_TRUE(sys.dialogs.shown.empty());
}

TEST_F(LateFolderTest, WhatThePlayerChoosesMeanwhileWinsOverLateAnswers) {
  auto& f = Form();
  Next();
  ASSERT_TRUE(ShowsReading());  // the list's window asks: the start folder is read
  ASSERT_EQ(sys.folders.waiting.size(), 2u);
  sys.folders.Answer(1);  // the start folder answers; the game's lookup still waits
  EXPECT_EQ(f.DirectoryListBox1.Directory(), "C:\\Start");
  sys.application.Dispatch([&] { f.DriveComboBox1.SetDrive('N'); });
  EXPECT_TRUE(f.DirectoryListBox1.Reading());  // N:\ waits too
  EXPECT_EQ(f.DirectoryListBox1.Target(), "N:\\");
  OpenFolder("C:\\Start\\Sub");  // changed the player's mind: the other drive
  sys.folders.Answer(sys.folders.waiting.size() - 1);
  EXPECT_EQ(f.DirectoryListBox1.Directory(), "C:\\Start\\Sub");
  EXPECT_EQ(f.Label2.Caption(), "C:\\Start\\Sub");

  ShareAnswers();  // N:\ and the lookup answer late: dropped, the player's folder stays
  EXPECT_EQ(f.DirectoryListBox1.Directory(), "C:\\Start\\Sub");
  EXPECT_EQ(f.Label2.Caption(), "C:\\Start\\Sub");
  EXPECT_EQ(sys.fileSystem.WorkingFolder(), "C:\\Start\\Sub");
  EXPECT_EQ(sys.fileSystem.askedWhileLate, std::vector<std::string>{});
}

TEST_F(LateFolderTest, NextDuringAReadChecksTheFolderOnceItAnswers) {
  auto& f = Form();
  Next();
  ShareAnswers();
  ASSERT_EQ(f.DirectoryListBox1.Directory(), "N:\\Games\\UT");
  sys.fileSystem.SetLate('N', true);  // gone again
  OpenFolder("N:\\Games\\UT\\Maps");
  Next();  // waits for the list
  Next();  // a second press changes nothing
  EXPECT_EQ(f.Step, 2);
  sys.fileSystem.SetLate('N', false);
  sys.folders.Answer(0);  // the list enters Maps; the check's look starts and waits
  EXPECT_EQ(f.Step, 2);
  ASSERT_EQ(sys.folders.waiting.size(), 1u);
  sys.folders.AnswerAll();  // the parent of Maps holds the game
  EXPECT_EQ(f.Step, 3);
  EXPECT_EQ(f.GameDir, "N:\\Games\\UT");
  EXPECT_TRUE(f.CheckBox1.Visible());
  EXPECT_EQ(sys.fileSystem.askedWhileLate, std::vector<std::string>{});
}

TEST_F(LateFolderTest, QuitWhileAFolderWaitsAndItsAnswerAfterwardsIsDropped) {
  auto& f = Form();
  Next();
  ASSERT_FALSE(sys.folders.waiting.empty());
  sys.dialogs.answers.push_back(platform::BoxAnswer::Yes);
  Quit();
  EXPECT_TRUE(f.Closed());
  form.reset();  // the window is gone before the share answers
  ShareAnswers();
  EXPECT_EQ(sys.BoxTexts(),
            std::vector<std::string>{"Configuration not finished. Do you still want to exit ? "});
  EXPECT_EQ(sys.fileSystem.askedWhileLate, std::vector<std::string>{});
}

TEST_F(LateFolderTest, NextBeforeTheGameIsFoundWaitsForItAndChecksTheGame) {
  auto& f = Form();
  Next();
  ASSERT_TRUE(ShowsReading());  // the start folder is read
  sys.folders.Answer(1);        // it answers; the lookup still waits
  Next();                       // the player presses Next at once
  EXPECT_EQ(f.Step, 2);
  ShareAnswers();  // the game is found, the list reads it, and the Next goes on
  EXPECT_EQ(f.Step, 3);
  EXPECT_EQ(f.GameDir, "N:\\Games\\UT");
  EXPECT_TRUE(sys.dialogs.shown.empty());
  EXPECT_EQ(sys.fileSystem.askedWhileLate, std::vector<std::string>{});
}

// The copies are looked at away from the window's thread; the box of copies
// appears when the lookup answers, page 2 already open.
TEST_F(LateFolderTest, TheCopiesBoxAppearsWhenTheLateLookupAnswers) {
  GogGame("N:\\GOG\\UT");
  auto& f = Form();
  Next();
  EXPECT_EQ(f.Step, 2);
  EXPECT_FALSE(f.ComboBox1.Visible());
  ShareAnswers();
  EXPECT_TRUE(f.ComboBox1.Visible());
  EXPECT_EQ(f.ComboBox1.Items().size(), 2u);
  EXPECT_EQ(f.DirectoryListBox1.Directory(), "N:\\Games\\UT");
  sys.application.Dispatch([&] { f.ComboBox1.Choose(1); });
  ShareAnswers();
  EXPECT_EQ(f.DirectoryListBox1.Directory(), "N:\\GOG\\UT");
  EXPECT_EQ(sys.fileSystem.askedWhileLate, std::vector<std::string>{});
}
