// What an elevated run does under Wine (which starts every program
// elevated): the part the wizard starts for a game only administrators may
// change writes the game's change and the machine's uninstaller, record and
// entry, and nothing of the player's; a record, journal or link a standard
// process could have written takes it nowhere outside the game.
#include "cli/exit_codes.h"
#include "integration/installed/installed_record.h"
#include "integration/package/journal.h"
#include "tests/windows/journey_fixture.h"

namespace {

// Ends in a backslash so that the game's key can be appended directly.
constexpr const char* kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// A window of the test's that counts what the elevated part posts it.
class ProgressWindow {
 public:
  // A message-only window is never visible and gets no broadcasts, so what arrives has to be
  // posted to its handle.
  ProgressWindow() {
    WNDCLASSW type{};
    type.lpfnWndProc = DefWindowProcW;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"OstvaneTestProgress";
    RegisterClassW(&type);
    hwnd_ = CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            type.hInstance, nullptr);
  }
  ~ProgressWindow() { DestroyWindow(hwnd_); }
  // The handle as a decimal number, the form in which the command line's /forwindow= takes it.
  std::string Number() const { return std::to_string(reinterpret_cast<std::uintptr_t>(hwnd_)); }
  // Empties the queue of what was posted while the test waited for the other process. It must run
  // on the thread that created the window, since PeekMessageW sees only that thread's messages.
  std::vector<int> Received() {
    // Windows gives the same number to every process that registers the same string, which is how
    // both sides agree on the message.
    const UINT progress = RegisterWindowMessageW(L"InstallOstvane.Progress");
    std::vector<int> percents;
    MSG message;
    while (PeekMessageW(&message, hwnd_, 0, 0, PM_REMOVE))
      if (message.message == progress) percents.push_back(static_cast<int>(message.wParam));
    return percents;
  }

 private:
  HWND hwnd_ = nullptr;
};

}  // namespace

class ElevatedRun : public Journey {
 protected:
  // The order matters: the key is derived from the game's folder, and Clean needs both the key and
  // the machine folder. Cleaning here as well as in TearDown keeps leftovers of a broken-off run
  // from passing as this run's work.
  void SetUp() override {
    Journey::SetUp();
    root = InstallGame();
    key = integration::InstalledKey(root);
    machine = driver::ProgramFilesFolder() + "\\Ostvane";
    Clean();
  }
  void TearDown() override {
    Clean();
    Journey::TearDown();
  }
  // Results are ignored, so a folder or registry key that is not there is no failure.
  void Clean() {
    driver::RemoveTree(machine);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, platform::win32::Widen(kUninstallKey + key).c_str());
  }
  // The uninstall command's value stands for the whole entry; an entry without it counts as
  // absent.
  bool EntryIn(HKEY hive) {
    return driver::GetString(hive, kUninstallKey + key, "UninstallString").has_value();
  }
  DWORD Run(const std::string& arguments) {
    return driver::RunWizard(program.path(), arguments, 60000).exitCode;
  }
  std::string root, key, machine;
};

TEST_F(ElevatedRun, TheGamesPartWritesTheMachinesFormAndNothingOfThePlayers) {
  WithPackage();
  ProgressWindow window;
  // The run is waited for to its end, and its progress messages stay in the window's queue until
  // Received is called below.
  ASSERT_EQ(Run("/silent /forwindow=" + window.Number() + " /dir=\"" + root + "\""),
            static_cast<DWORD>(cli::kDone));
  for (const auto& [path, content] : testsupport::DemoPackageInstalls())
    EXPECT_EQ(driver::ReadTextFile(root + "\\" + path), content) << path;
  EXPECT_TRUE(driver::FileExists(machine + "\\InstallOstvane.exe"));
  EXPECT_NE(driver::ReadTextFile(machine + "\\Installed.ini").find("Game=" + root),
            std::string::npos);
  EXPECT_TRUE(EntryIn(HKEY_LOCAL_MACHINE));
  EXPECT_FALSE(EntryIn(HKEY_CURRENT_USER));
  EXPECT_FALSE(driver::FileExists(driver::LocalAppDataFolder() + "\\Programs\\Ostvane"));
  EXPECT_FALSE(driver::FileExists(DesktopLink()));
  EXPECT_FALSE(driver::GetString(HKEY_CLASSES_ROOT, ".usa", "").has_value());
  std::vector<int> percents = window.Received();
  ASSERT_FALSE(percents.empty());
  // Posted messages keep their order, so the last one read is the last one sent.
  EXPECT_EQ(percents.back(), 100);

  // Removed by the machine's uninstaller, elevated: its own file is left to
  // the system to delete at the next restart, nothing started from %TEMP%.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // Kept in a std::wstring because CreateProcessW may write into the command line it is given.
  // With no separate program name passed, the quoted first part names the program to start.
  std::wstring command = platform::win32::Widen("\"" + machine +
                                                "\\InstallOstvane.exe\" /remove /silent "
                                                "/forwindow=0 /dir=\"" +
                                                root + "\"");
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &info));
  // Asserted, because the exit code means nothing until the process has ended.
  ASSERT_EQ(WaitForSingleObject(info.hProcess, 60000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  EXPECT_EQ(code, static_cast<DWORD>(cli::kDone));
  for (const auto& [path, content] : testsupport::DemoPackageInstalls())
    if (path != "System\\Manifest.ini") {
      EXPECT_FALSE(driver::FileExists(root + "\\" + path)) << path;
    }
  EXPECT_FALSE(EntryIn(HKEY_LOCAL_MACHINE));
  HKEY session = nullptr;
  std::wstring pending(4096, L'\0');
  DWORD size = static_cast<DWORD>(pending.size() * sizeof(wchar_t)), type = 0;
  ASSERT_EQ(
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\Control\\Session Manager", 0,
                    KEY_READ, &session),
      ERROR_SUCCESS);
  LONG read = RegQueryValueExW(session, L"PendingFileRenameOperations", nullptr, &type,
                               reinterpret_cast<BYTE*>(pending.data()), &size);
  RegCloseKey(session);
  ASSERT_EQ(read, ERROR_SUCCESS);
  pending.resize(size / sizeof(wchar_t));
  EXPECT_NE(platform::win32::Narrow(pending).find(machine + "\\InstallOstvane.exe"),
            std::string::npos);
}

TEST_F(ElevatedRun, ARecordNamingAnotherFolderChangesNothingThere) {
  WithPackage();
  ASSERT_EQ(Run("/silent /dir=\"" + root + "\""), static_cast<DWORD>(cli::kDone));
  // Another folder holding files of the same names and bytes, and the
  // player's record rewritten to name it.
  driver::TempFolder other("other-game");
  for (const auto& [path, content] : testsupport::DemoPackageInstalls()) {
    CreateDirectoryW(platform::win32::Widen(other / "System").c_str(), nullptr);
    CreateDirectoryW(platform::win32::Widen(other / "Maps").c_str(), nullptr);
    driver::WriteTextFile(other / path, content);
  }
  std::string recordFile = driver::LocalAppDataFolder() + "\\Programs\\Ostvane\\Installed.ini";
  std::string record = driver::ReadTextFile(recordFile);
  std::size_t at = record.find("Game=" + root);
  ASSERT_NE(at, std::string::npos) << record;
  record.replace(at, 5 + root.size(), "Game=" + other.path());
  driver::WriteTextFile(recordFile, record);
  Run("/remove /silent /dir=\"" + root + "\"");
  for (const auto& [path, content] : testsupport::DemoPackageInstalls())
    EXPECT_EQ(driver::ReadTextFile(other / path), content) << path;
}

TEST_F(ElevatedRun, AJournalNamingFilesOutsideOrThroughALinkIsRefusedWhole) {
  WithPackage();
  driver::TempFolder outside("outside");
  driver::WriteTextFile(outside / "keep.txt", "the player's");
  driver::WriteTextFile(outside / "keep.txt.ostvane-old", "the player's too");
  ASSERT_TRUE(driver::MakeHostLink(root + "\\Linked", outside.path()));
  for (const std::string& name :
       {std::string("..\\..\\") + "outside\\keep.txt", std::string("Linked\\keep.txt")}) {
    SCOPED_TRACE(name);
    integration::Journal journal;
    journal.operation = "remove";
    journal.product = "OstvaneDemo";
    journal.packagePath = program / "OstvaneDemo.umod";
    integration::JournalEntry entry;
    entry.kind = integration::JournalEntry::Kind::Remove;
    entry.path = name;
    entry.existed = true;
    journal.entries.push_back(entry);
    driver::WriteTextFile(root + "\\" + integration::kJournalName,
                          integration::JournalText(journal, false));
    driver::WriteTextFile(root + "\\" + integration::kCommitName,
                          integration::JournalText(journal, true));
    EXPECT_EQ(Run("/silent /dir=\"" + root + "\""), static_cast<DWORD>(cli::kInterrupted));
    EXPECT_EQ(driver::ReadTextFile(outside / "keep.txt"), "the player's");
    EXPECT_EQ(driver::ReadTextFile(outside / "keep.txt.ostvane-old"), "the player's too");
    EXPECT_FALSE(driver::FileExists(root + "\\System\\OstvaneDemo.u"));
  }
  DeleteFileW(platform::win32::Widen(root + "\\" + integration::kJournalName).c_str());
  DeleteFileW(platform::win32::Widen(root + "\\" + integration::kCommitName).c_str());
  RemoveDirectoryW(platform::win32::Widen(root + "\\Linked").c_str());
}
