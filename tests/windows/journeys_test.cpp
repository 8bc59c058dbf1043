// Whole journeys through the real wizard, from start to the end of the
// process: what the player sees on the way and what is left on the system.
#include <shlobj.h>

#include <thread>

#include "platform/win32/unicode.h"
#include "tests/windows/journey_fixture.h"

TEST_F(Journey, TheHappyRoad) {
  std::string root = PrepareEverything();
  auto& w = Start();
  NextTo("DirectoryListBox1");
  // The label can fill after the page shows, so it is polled. The registered folder is offered
  // without browsing.
  EXPECT_TRUE(driver::WaitUntil([&] { return w.Text("Label2") == root; })) << w.Text("Label2");
  NextTo("CheckBox1");
  EXPECT_TRUE(w.WaitVisible("CheckBox3"));  // the page shows its boxes one by one
  for (const char* box : {"CheckBox1", "CheckBox2", "CheckBox3"}) EXPECT_TRUE(w.Checked(box));
  driver::SaveScreenshot(w.Form(), "page3");
  NextTo("Memo1");
  EXPECT_EQ(w.Text("Memo1"),
            "Press Next to activate the UMOD\r\ninstaller. It will take a few seconds\r\nto load.");
  EXPECT_TRUE(driver::WaitUntil([&] { return !w.Enabled("Button1"); }, 2000));
  driver::SaveScreenshot(w.Form(), "page4");
  w.Next();
  ASSERT_TRUE(w.WaitForExit());

  ASSERT_TRUE(driver::WaitForStarts(handler, 1));
  auto starts = driver::Starts(handler);
  ASSERT_EQ(starts.size(), 1u);
  // The / binds tighter than +, so the path is joined first and then put in quotes, as the
  // handler's "%1" passes it.
  EXPECT_EQ(starts[0].arguments, "\"" + program / "OstvaneDemo.umod" + "\"");
  EXPECT_TRUE(driver::FileExists(driver::DesktopFolder() + "\\Ostvane.lnk"));
  EXPECT_TRUE(driver::FileExists(programs + "\\Ostvane\\Ostvane.lnk"));
  EXPECT_EQ(driver::GetString(HKEY_CLASSES_ROOT, ".usa", ""), "UTSave");
}

TEST_F(Journey, WithoutRegistryEntryThePlayerBrowsesToTheGame) {
  std::string root = InstallGame();
  WithPackage();
  WithPackageHandler();
  auto& w = Start("C:\\");
  NextTo("DirectoryListBox1");
  EXPECT_TRUE(driver::WaitUntil([&] { return w.Text("Label2") == "C:\\"; })) << w.Text("Label2");
  w.SelectDrive('C');  // the player picks the drive again: nothing moves
  EXPECT_TRUE(w.NoBoxWithin(300));
  // Down the tree by double clicks: ostvane-tests, the games folder, the game.
  std::string path = "C:";
  // Drops the three characters of "C:\", so the temporary folder must be on drive C. For C:\a\b
  // the loop takes a, then b, and path grows from C: to C:\a and C:\a\b.
  std::string rest = root.substr(3);
  std::size_t start = 0;
  while (start < rest.size()) {
    std::size_t end = rest.find('\\', start);
    if (end == std::string::npos) end = rest.size();
    std::string name = rest.substr(start, end - start);
    path += "\\" + name;
    int entry = w.FolderEntry(name);
    ASSERT_GE(entry, 0) << name;
    w.OpenFolderEntry(entry);
    // The next name is looked up in the list this folder fills, so the move must be over before
    // the loop goes on.
    ASSERT_TRUE(driver::WaitUntil([&] { return w.Text("Label2") == path; })) << path;
    start = end + 1;
  }
  NextTo("CheckBox1");
  NextTo("Memo1");
  // Browsed to, the game is where its own installer would not look: the
  // package goes into it from here.
  w.Next();
  ExpectBox(("OstvaneDemo.umod was installed into " + root).c_str(), "Information", {"OK"}, IDOK);
  EXPECT_TRUE(w.WaitForExit());
  // A handler is registered, yet it must stay unused when the wizard installs the package itself.
  EXPECT_TRUE(driver::Starts(handler).empty());
  EXPECT_TRUE(driver::FileExists(root + "\\System\\OstvaneDemo.u"));
}

TEST_F(Journey, OnlyUnrealExeOffersNoSavedGames) {
  std::string root = InstallGame(false, true);
  driver::RegisterGame(root);
  WithPackage();
  WithPackageHandler();
  auto& w = Start();
  NextTo("DirectoryListBox1");
  NextTo("CheckBox1");
  EXPECT_FALSE(w.Visible("CheckBox3"));
  // Hidden but still checked: the box's state alone must not lead to an association, as the
  // registry checks at the end show.
  EXPECT_TRUE(w.Checked("CheckBox3"));
  NextTo("Memo1");
  w.Next();
  EXPECT_TRUE(w.WaitForExit());
  EXPECT_FALSE(driver::GetString(HKEY_CLASSES_ROOT, ".usa", "").has_value());
  EXPECT_FALSE(driver::GetString(HKEY_CLASSES_ROOT, "UTSave", "").has_value());
}

TEST_F(Journey, RefusalsAndRecovery) {
  std::string root = InstallGame();
  WithPackage();
  WithPackageHandler();
  auto& w = Start(games.path());
  NextTo("DirectoryListBox1");
  w.Next();
  ExpectBox("Wrong directory", "Error", {"OK"}, IDOK);
  EXPECT_TRUE(w.Visible("DirectoryListBox1"));
  w.OpenFolderEntry(w.FolderEntry("Unreal Tournament"));
  ASSERT_TRUE(driver::WaitUntil([&] { return w.Text("Label2") == root; }));
  NextTo("CheckBox1");

  // Three states in turn: nothing chosen is refused, the association alone is refused for lack of
  // a shortcut, and the association with the Start Menu link goes through.
  for (const char* box : {"CheckBox1", "CheckBox2", "CheckBox3"}) w.SetChecked(box, false);
  w.Next();
  ExpectBox("No options selected", "Error", {"OK"}, IDOK);
  w.SetChecked("CheckBox3", true);
  w.Next();
  ExpectBox("You cant run the game without adding a shortcut", "Error", {"OK"}, IDOK);
  EXPECT_TRUE(w.Visible("CheckBox1"));
  EXPECT_TRUE(NothingWritten());

  w.SetChecked("CheckBox2", true);
  NextTo("Memo1");
  // CheckBox1, the desktop link, was left cleared.
  EXPECT_FALSE(driver::FileExists(driver::DesktopFolder() + "\\Ostvane.lnk"));
  EXPECT_TRUE(driver::FileExists(programs + "\\Ostvane\\Ostvane.lnk"));
  EXPECT_EQ(driver::GetString(HKEY_CLASSES_ROOT, ".usa", ""), "UTSave");
  w.Next();
  ExpectBox(("OstvaneDemo.umod was installed into " + root).c_str(), "Information", {"OK"}, IDOK);
  EXPECT_TRUE(w.WaitForExit());
}

// Fifteen runs, five answers on each of three pages, each with a fresh wizard. Enter counts as
// Yes, Esc and the close command as No.
TEST_F(Journey, QuitAsksBeforeAnUnfinishedConfigurationIsLeft) {
  enum class Answer { Yes, No, Enter, Esc, CloseCommand };
  struct Case {
    const char* name;
    Answer answer;
    bool exits;
  } answers[] = {{"Yes", Answer::Yes, true},
                 {"No", Answer::No, false},
                 {"Enter", Answer::Enter, true},
                 {"Esc", Answer::Esc, false},
                 {"the box's close command", Answer::CloseCommand, false}};
  std::string root = PrepareEverything();
  // Indexed by page - 1. Memo1 stands for page 1 here, though page 4 shows the same control; page
  // 3 is reached by waiting for pages[1], then pages[2].
  const char* pages[] = {"Memo1", "DirectoryListBox1", "CheckBox1"};
  for (int page = 1; page <= 3; ++page) {
    for (const Case& c : answers) {
      SCOPED_TRACE(std::string("page ") + std::to_string(page) + ", " + c.name);
      auto& w = Start();
      for (int p = 2; p <= page; ++p) NextTo(pages[p - 1]);
      w.Click("Button1");
      auto box = w.WaitForBox();
      ASSERT_TRUE(box);
      EXPECT_EQ(box->text, "Configuration not finished. Do you still want to exit ? ");
      EXPECT_EQ(box->caption, "Confirm");
      EXPECT_EQ(box->buttons, (std::vector<std::string>{"&Yes", "&No"}));
      switch (c.answer) {
        case Answer::Yes:
          w.PressBoxButton(*box, IDYES);
          break;
        case Answer::No:
          w.PressBoxButton(*box, IDNO);
          break;
        case Answer::Enter:
          driver::DismissBoxWithKey(box->hwnd, VK_RETURN);
          break;
        case Answer::Esc:
          driver::DismissBoxWithKey(box->hwnd, VK_ESCAPE);
          break;
        case Answer::CloseCommand:
          PostMessageW(box->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
          break;
      }
      EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(box->hwnd); }));
      // Staying can only be shown by waiting out the whole limit, so that limit is short, while an
      // exit gets ample time.
      EXPECT_EQ(w.WaitForExit(c.exits ? 10000 : 800), c.exits);
      if (!c.exits) {
        EXPECT_TRUE(w.Visible(pages[page - 1]));
      }
      // The runs share one system, so something written by an earlier one would fail here too.
      // Even page 3 writes nothing until Next is pressed.
      EXPECT_TRUE(NothingWritten());
      EXPECT_TRUE(driver::Starts(handler).empty());
    }
  }
}

TEST_F(Journey, ClosingThePageFourWindowOpensThePackage) {
  std::string root = PrepareEverything();
  auto& w = Start();
  ToPageFour();
  // No question comes here, unlike on pages 1 to 3: on page 4 the close opens the package, as Next
  // does.
  w.CloseWindow();
  EXPECT_TRUE(w.WaitForExit());
  EXPECT_TRUE(driver::WaitForStarts(handler, 1));
}

TEST_F(Journey, MissingPackageOrNoProgramToOpenIt) {
  std::string root = InstallGame();
  driver::RegisterGame(root);
  // The round without the package comes first, as the second adds it for good. No handler is
  // registered in either round, so the second stops one step later.
  for (bool packageThere : {false, true}) {
    SCOPED_TRACE(packageThere ? "no handler" : "no package");
    if (packageThere) WithPackage();
    auto& w = Start();
    ToPageFour();
    w.Next();
    if (packageThere)
      ExpectBox("Cant open OstvaneDemo.umod: no program is registered to open it", "Error", {"OK"},
                IDOK);
    else
      ExpectBox("Cant find OstvaneDemo.umod", "Confirm", {"OK"}, IDOK);
    EXPECT_TRUE(w.WaitForExit());
  }
}

TEST_F(Journey, PlatformErrorMidStepIsReportedAndTheWizardGoesOn) {
  auto& w = ToAPlatformErrorOnPageThree();
  EXPECT_TRUE(w.Visible("CheckBox1"));  // page 3 stays, unfinished
  EXPECT_TRUE(w.Enabled("Button1"));
  // The volatile key takes this value but refuses a lasting subkey. The extension is written after
  // that point, so it is missing.
  EXPECT_EQ(driver::GetString(HKEY_CLASSES_ROOT, "UTSave", ""), "UT Savegame File");
  EXPECT_FALSE(driver::GetString(HKEY_CLASSES_ROOT, ".usa", "").has_value());
  // The next press is step 5: the close asks, as the configuration is unfinished.
  w.Next();
  ExpectBox("Configuration not finished. Do you still want to exit ? ", "Confirm", {"&Yes", "&No"},
            IDNO);
  EXPECT_TRUE(w.Running());
  w.Click("Button1");
  ExpectBox("Configuration not finished. Do you still want to exit ? ", "Confirm", {"&Yes", "&No"},
            IDYES);
  EXPECT_TRUE(w.WaitForExit());
}

TEST_F(Journey, EndingTheSessionOnlyAsks) {
  std::string root = PrepareEverything();
  auto& w = Start();
  for (auto [answer, allowed] : {std::pair{IDNO, FALSE}, std::pair{IDYES, TRUE}}) {
    // Neither FALSE nor TRUE, so a send that never sets it cannot pass for an answer.
    DWORD_PTR result = 2;
    // The send returns only after the wizard has answered, and the wizard answers only after its
    // box is pressed. Sending from the test's own thread would leave nobody to press it until the
    // timeout.
    std::thread logOff([&] {
      SendMessageTimeoutW(w.Form(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 20000,
                          &result);
    });
    ExpectBox("Configuration not finished. Do you still want to exit ? ", "Confirm",
              {"&Yes", "&No"}, answer);
    // The thread writes result and holds references to this round's locals, so it must have ended
    // before result is read and the round closes.
    logOff.join();
    EXPECT_EQ(result, static_cast<DWORD_PTR>(allowed));
  }
  EXPECT_TRUE(w.Running());  // only the question ran
  EXPECT_TRUE(driver::Starts(handler).empty());
}

TEST_F(Journey, KeyboardOnly) {
  std::string root = PrepareEverything();
  auto& w = Start();
  w.PressKeys({VK_RETURN});
  ASSERT_TRUE(w.WaitVisible("DirectoryListBox1"));
  w.PressKeys({VK_RETURN});
  ASSERT_TRUE(w.WaitVisible("CheckBox1"));
  // Tab from Next into the panel reaches the first option; Space clears it.
  w.PressKeys({VK_TAB, VK_SPACE});
  // Each Space flips the option, so the cleared state must be seen before the next press;
  // otherwise two flips could pass unnoticed.
  ASSERT_TRUE(driver::WaitUntil([&] { return !w.Checked("CheckBox1"); }));
  w.PressKeys({VK_SPACE});
  ASSERT_TRUE(driver::WaitUntil([&] { return w.Checked("CheckBox1"); }));
  // Back to Next (Shift+Tab), and Enter.
  INPUT shiftTab[4]{};
  // The zeroed entries are key presses; only those marked KEYEVENTF_KEYUP are releases. Shift goes
  // down before Tab and up after it, which makes the Tab go backwards.
  for (auto& i : shiftTab) i.type = INPUT_KEYBOARD;
  shiftTab[0].ki.wVk = VK_SHIFT;
  shiftTab[1].ki.wVk = VK_TAB;
  shiftTab[2].ki.wVk = VK_TAB;
  shiftTab[2].ki.dwFlags = KEYEVENTF_KEYUP;
  shiftTab[3].ki.wVk = VK_SHIFT;
  shiftTab[3].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(4, shiftTab, sizeof(INPUT));
  // SendInput only queues the keys, and nothing the test reads shows where the focus is, so a
  // fixed pause lets it reach Next before Enter.
  Sleep(200);
  w.PressKeys({VK_RETURN});
  ASSERT_TRUE(w.WaitVisible("Memo1"));
  w.PressKeys({VK_RETURN});
  EXPECT_TRUE(w.WaitForExit());
  EXPECT_TRUE(driver::WaitForStarts(handler, 1));
}
