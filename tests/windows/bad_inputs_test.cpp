// Bad inputs from the registry and the file system, one row each: what the
// player sees (each box as "caption: text") and what the system holds after.
// Nothing may crash, hang or be lost.
#include <functional>

#include "platform/win32/unicode.h"
#include "tests/windows/wizard_run_fixture.h"

namespace {

struct Outcome {
  std::vector<std::string> boxes;
  bool reachedOptions = false;
  bool finished = false;
  std::string label;  // Label2 on page 2
};

}  // namespace

class BadInputs : public OutputRun {
 protected:
  // Answers every box with OK until `done` holds; returns the boxes seen.
  std::vector<std::string> Collect(const std::function<bool()>& done) {
    std::vector<std::string> boxes;
    while (!driver::WaitUntil(done, 400)) {
      auto box = wizard->WaitForBox(3000);
      if (!box) break;
      boxes.push_back(box->caption + ": " + box->text);
      wizard->PressBoxButton(*box, IDOK);
    }
    return boxes;
  }

  // From page 1 as far as the wizard goes, with `open` opened on page 2 when given.
  Outcome Walk(const std::string& startIn, const std::string& open = "") {
    Outcome outcome;
    auto& w = Start(startIn);
    w.Next();
    outcome.boxes = Collect([&] { return w.Visible("DirectoryListBox1"); });
    if (!w.Visible("DirectoryListBox1")) return outcome;
    outcome.label = w.Text("Label2");
    if (!open.empty()) {
      // The list reads the folder away from the window's thread: its
      // entries come when it answers.
      int entry = -1;
      driver::WaitUntil([&] { return (entry = w.FolderEntry(open)) >= 0; });
      EXPECT_GE(entry, 0) << "no entry " << open << " in the folder list";
      w.OpenFolderEntry(entry);
      // The folder is read away from the window's thread: on a busy machine
      // entering it can take seconds, and Next before that checks the old one.
      driver::WaitUntil([&] { return w.Text("Label2") != outcome.label; });
    }
    w.Next();
    auto more = Collect([&] { return w.Visible("CheckBox1"); });
    outcome.boxes.insert(outcome.boxes.end(), more.begin(), more.end());
    if (!(outcome.reachedOptions = w.Visible("CheckBox1"))) return outcome;
    w.Next();
    more = Collect([&] { return w.Visible("Memo1"); });
    outcome.boxes.insert(outcome.boxes.end(), more.begin(), more.end());
    outcome.finished = w.Visible("Memo1");
    return outcome;
  }

  driver::TempFolder games{"games"};
};

TEST_F(BadInputs, FolderValue) {
  std::string root = games / "UT";
  driver::InstallStandInGame(root);
  auto setFolder = [&](DWORD type, const void* data, DWORD bytes) {
    driver::SetValue(HKEY_LOCAL_MACHINE, driver::kGameKey, "Folder", type, data, bytes,
                     KEY_WOW64_32KEY);
  };
  DWORD number = 1;
  const wchar_t multi[] = L"C:\\\0\0";
  std::wstring wideRoot = platform::win32::Widen(root);
  std::wstring huge(32767, L'x');
  SetEnvironmentVariableW(L"OSTVANE_TEST_GAMES", platform::win32::Widen(games.path()).c_str());
  struct Row {
    const char* name;
    std::function<void()> set;
    std::vector<std::string> boxes;
    bool preselected;  // page 2 opens on the game
  } rows[] = {
      {"REG_DWORD",
       [&] { setFolder(REG_DWORD, &number, sizeof number); },
       {"Ostvane Configuration: Invalid data type for 'Folder'"},
       false},
      {"REG_BINARY",
       [&] { setFolder(REG_BINARY, "C:\\", 3); },
       {"Ostvane Configuration: Invalid data type for 'Folder'"},
       false},
      {"REG_MULTI_SZ",
       [&] { setFolder(REG_MULTI_SZ, multi, sizeof multi); },
       {"Ostvane Configuration: Invalid data type for 'Folder'"},
       false},
      {"REG_EXPAND_SZ",
       [&] {
         driver::SetString(HKEY_LOCAL_MACHINE, driver::kGameKey, "Folder",
                           "%OSTVANE_TEST_GAMES%\\UT", KEY_WOW64_32KEY, REG_EXPAND_SZ);
       },
       {},
       true},
      {"REG_SZ without terminator",
       [&] { setFolder(REG_SZ, wideRoot.data(), static_cast<DWORD>(wideRoot.size() * 2)); },
       {},
       true},
      {"64 KB long",
       [&] { setFolder(REG_SZ, huge.c_str(), static_cast<DWORD>((huge.size() + 1) * 2)); },
       {},
       false},
      {"empty", [&] { driver::RegisterGame(""); }, {}, false},
      {"a file", [&] { driver::RegisterGame(root + "\\System\\UnrealTournament.exe"); }, {}, false},
      {"a folder that is gone", [&] { driver::RegisterGame(games / "Gone"); }, {}, false},
      {"a relative path", [&] { driver::RegisterGame("UT"); }, {}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    driver::ForgetGame();
    row.set();
    auto& w = Start();
    w.Next();
    // Page 2 opens at once; the game's lookup answers when it has run (a
    // failure takes the wizard back to page 1 with its box).
    if (!row.boxes.empty()) {
      EXPECT_EQ(Collect([] { return false; }), row.boxes);
      EXPECT_TRUE(w.WaitVisible("Memo1"));  // back on page 1
      EXPECT_FALSE(w.Visible("DirectoryListBox1"));
      continue;
    }
    ASSERT_TRUE(w.WaitVisible("DirectoryListBox1"));
    std::string expected = row.preselected ? root : program.path();
    driver::WaitUntil([&] { return w.Text("Label2") == expected; }, 5000);
    EXPECT_TRUE(w.NoBoxWithin(700));  // and nothing changes after
    EXPECT_EQ(w.Text("Label2"), expected);
  }
}

TEST_F(BadInputs, StartMenuSetting) {
  std::string root = games / "UT";
  driver::InstallStandInGame(root);
  driver::RegisterGame(root);
  DWORD number = 1;
  SetEnvironmentVariableW(L"OSTVANE_TEST_MENU", platform::win32::Widen(games / "Menu").c_str());
  driver::MakeFolders(games / "Menu");
  struct Row {
    const char* name;
    std::function<void()> set;
    std::vector<std::string> boxes;
    bool finished;
    std::string menuLink;  // where the Start Menu shortcut must be; empty: nowhere
  } rows[] = {
      {"missing key",
       [&] { driver::DeleteKeyTree(HKEY_CURRENT_USER, driver::kShellFoldersKey); },
       {"Error: Cant create shortcut on Start Menu"},
       true,
       ""},
      {"missing value",
       [&] {
         platform::win32::UniqueKey key;
         RegOpenKeyExW(HKEY_CURRENT_USER, platform::win32::Widen(driver::kShellFoldersKey).c_str(),
                       0, KEY_ALL_ACCESS, key.put());
         RegDeleteValueW(key.get(), L"Programs");
       },
       {"Error: Cant create shortcut on Start Menu"},
       true,
       ""},
      {"REG_DWORD",
       [&] {
         driver::SetValue(HKEY_CURRENT_USER, driver::kShellFoldersKey, "Programs", REG_DWORD,
                          &number, sizeof number);
       },
       {"Ostvane Configuration: Invalid data type for 'Programs'"},
       false,
       ""},
      {"REG_EXPAND_SZ",
       [&] {
         driver::SetString(HKEY_CURRENT_USER, driver::kShellFoldersKey, "Programs",
                           "%OSTVANE_TEST_MENU%", 0, REG_EXPAND_SZ);
       },
       {},
       true,
       games / "Menu\\Ostvane\\Ostvane.lnk"},
      {"a folder that cannot be created",
       [&] {
         driver::SetString(HKEY_CURRENT_USER, driver::kShellFoldersKey, "Programs",
                           games / "No\\Such\\Parent");
       },
       {"Error: Cant create shortcut on Start Menu"},
       true,
       ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RemoveOutput();
    driver::SetString(HKEY_CURRENT_USER, driver::kShellFoldersKey, "Programs", programs);
    row.set();
    Outcome outcome = Walk(program.path());
    EXPECT_EQ(outcome.boxes, row.boxes);
    EXPECT_EQ(outcome.finished, row.finished);
    EXPECT_TRUE(driver::FileExists(driver::DesktopFolder() + "\\Ostvane.lnk"));  // made first
    if (!row.menuLink.empty()) {
      EXPECT_TRUE(driver::FileExists(row.menuLink));
    }
    EXPECT_FALSE(driver::FolderExists(games / "No"));
    // The association comes after the shortcuts: written unless a platform error ended the step.
    EXPECT_EQ(driver::GetString(HKEY_CLASSES_ROOT, ".usa", "").has_value(), row.finished);
  }
}

TEST_F(BadInputs, GameFolders) {
  struct Row {
    const char* name;
    std::function<std::string()> make;  // returns the folder to open on page 2
    std::vector<std::string> boxes;
  } rows[] = {
      {"a \"system\" file, not a folder",
       [&] {
         driver::MakeFolders(games / "FileNotFolder");
         driver::WriteTextFile(games / "FileNotFolder\\System", "");
         return std::string("FileNotFolder");
       },
       {"Error: Wrong directory"}},
      {"a \"system\" folder without executables",
       [&] {
         driver::MakeFolders(games / "EmptyGame\\System");
         return std::string("EmptyGame");
       },
       {"Error: Wrong directory"}},
      {"a path near MAX_PATH",
       [&] {
         std::string name(std::max<int>(1, 240 - static_cast<int>(games.path().size()) - 40), 'L');
         driver::InstallStandInGame(games / name);
         return name;
       },
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string open = row.make();
    Outcome outcome = Walk(games.path(), open);
    EXPECT_EQ(outcome.label, games.path());
    EXPECT_EQ(outcome.boxes, row.boxes);
    EXPECT_EQ(outcome.reachedOptions, row.boxes.empty());
  }
}
