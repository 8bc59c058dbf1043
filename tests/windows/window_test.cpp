// What a player sees of the window and its first pages.
#include "platform/win32/unicode.h"
#include "tests/windows/wizard_run_fixture.h"
#include "wizard/layout.h"

namespace {

std::string ClassOf(HWND window) {
  wchar_t name[64] = L"";
  GetClassNameW(window, name, 64);
  return platform::win32::Narrow(std::wstring(name));
}

}  // namespace

TEST_F(WizardRun, PageOneShowsTheIntroAndTheTwoButtons) {
  auto& w = Start();
  HWND form = w.Form();
  EXPECT_EQ(driver::WindowText(form), "Quellfront:Ostvane Configuration");
  RECT frame;
  GetWindowRect(form, &frame);
  EXPECT_EQ(frame.right - frame.left, 508);
  EXPECT_EQ(frame.bottom - frame.top, 377);
  EXPECT_EQ(frame.left, 244);
  EXPECT_EQ(frame.top, 178);

  // The task-bar button belongs to the application's own window, titled apart.
  HWND owner = w.Owner();
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(driver::WindowText(owner), "Ostvane Configuration");
  EXPECT_TRUE(IsWindowVisible(owner));
  EXPECT_EQ(GetWindow(owner, GW_OWNER), nullptr);

  for (const char* shown : {"Panel1", "Image1", "Memo1", "Label2", "Button1", "bnNext"})
    EXPECT_TRUE(w.Visible(shown)) << shown;
  for (const char* hidden :
       {"Label1", "DriveComboBox1", "DirectoryListBox1", "CheckBox1", "CheckBox2", "CheckBox3"})
    EXPECT_FALSE(w.Visible(hidden)) << hidden;
  EXPECT_EQ(w.Text("bnNext"), "Next  >>");
  EXPECT_EQ(w.Text("Button1"), "Quit");
  EXPECT_EQ(w.Text("Label2"), "");
  std::string memo = w.Text("Memo1");
  EXPECT_EQ(memo.rfind("Quellfront:Ostvane configuration program\r\n\r\nThis program will add a "
                       "shortcut to your \r\ndesktop so that you can run the game.  \r\n",
                       0),
            0u)
      << memo;
  EXPECT_NE(memo.find("\r\nMay 7th, 2000"), std::string::npos);
  EXPECT_TRUE(GetWindowLongPtrW(w.Control("Memo1"), GWL_STYLE) & ES_READONLY);
  driver::SaveScreenshot(form, "page1");
}

TEST_F(WizardRun, ControlsSitWhereTheLayoutPutsThem) {
  auto& w = Start();
  HWND form = w.Form();
  // Controls page 1 hides are made when page 2 first shows.
  w.Next();
  ASSERT_TRUE(w.WaitVisible("DirectoryListBox1"));
  HWND panel = w.Control("Panel1");
  for (std::size_t i = 0; i < wizard::kControlLayout.size(); ++i) {
    const auto& row = wizard::kControlLayout[i];
    SCOPED_TRACE(std::string(row.name));
    HWND control = w.Control(row.name);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(GetParent(control), row.parent == wizard::Parent::Form ? form : panel);
    RECT b = w.Bounds(row.name);
    EXPECT_EQ(b.left, row.left);
    EXPECT_EQ(b.top, row.top);
    // Auto-sized labels take their text's width in the font at hand.
    if (row.kind != wizard::ControlKind::Label) {
      EXPECT_EQ(b.right, row.width);
      EXPECT_EQ(b.bottom, row.height);
    }
  }
  EXPECT_EQ(ClassOf(w.Control("Memo1")), "Edit");
  EXPECT_EQ(ClassOf(w.Control("DriveComboBox1")), "ComboBox");
  EXPECT_EQ(ClassOf(w.Control("DirectoryListBox1")), "ListBox");
}

TEST_F(WizardRun, TabOrderAndLayering) {
  auto& w = Start();
  HWND form = w.Form();
  // Win32 tabs in sibling order; the form's controls, then into the panel.
  // A layout row's name, or the class of a window that is no control of ours.
  auto nameOf = [](HWND c) {
    int row = GetDlgCtrlID(c) - wizard::ControlId(0);
    if (row >= 0 && row < static_cast<int>(wizard::kControlLayout.size()))
      return std::string(wizard::kControlLayout[row].name);
    return "window of class " + ClassOf(c);
  };
  // Tab from Next reaches the memo, then Quit (hidden boxes are skipped).
  HWND next = w.Control("bnNext");
  EXPECT_EQ(GetNextDlgTabItem(form, next, FALSE), w.Control("Memo1"));
  EXPECT_EQ(GetNextDlgTabItem(form, w.Control("Memo1"), FALSE), w.Control("Button1"));

  // The order holds for the controls page 1 hides too, made when page 2 shows.
  w.Next();
  ASSERT_TRUE(w.WaitVisible("DirectoryListBox1"));
  std::vector<std::string> formOrder, panelOrder;
  for (HWND c = GetWindow(form, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    formOrder.push_back(nameOf(c));
  for (HWND c = GetWindow(w.Control("Panel1"), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    panelOrder.push_back(nameOf(c));
  EXPECT_EQ(formOrder, (std::vector<std::string>{"bnNext", "DirectoryListBox1", "DriveComboBox1",
                                                 "ComboBox1", "Panel1"}));
  EXPECT_EQ(panelOrder,
            (std::vector<std::string>{"Memo1", "CheckBox1", "CheckBox2", "CheckBox3", "Button1",
                                      "ProgressBar1", "Label2", "Label1", "Image1"}));
  EXPECT_TRUE(GetWindowLongPtrW(w.Control("Panel1"), GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
}

TEST_F(WizardRun, NextShowsTheLocatePage) {
  auto& w = Start(program.path());
  w.Next();
  ASSERT_TRUE(w.WaitVisible("DirectoryListBox1"));
  for (const char* shown : {"Label1", "Label2", "DriveComboBox1", "DirectoryListBox1"})
    EXPECT_TRUE(w.Visible(shown)) << shown;
  EXPECT_FALSE(w.Visible("Memo1"));
  EXPECT_EQ(w.Text("Label1"), "Please locate your Unreal Tournament directory");
  // No game registered: the browser opens on the start folder.
  EXPECT_TRUE(driver::WaitUntil([&] { return w.Text("Label2") == program.path(); }))
      << w.Text("Label2");
  EXPECT_EQ(w.Text("DriveComboBox1"), "c:");
  auto entries = w.FolderEntries();
  ASSERT_GE(entries.size(), 3u);
  EXPECT_EQ(entries[0], "C:\\");
  EXPECT_EQ(entries[1], "ostvane-tests");
  driver::SaveScreenshot(w.Form(), "page2");
}
