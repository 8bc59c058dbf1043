// Installed like a program, as Wine's own list of installed programs sees
// it: the entry after an install, removal started from the list as Windows
// starts it (the question first), the quiet removal after the download
// folder is gone, an upgrade that leaves one entry and the new files, and
// a removal from one game that leaves what starts another.
#include "cli/exit_codes.h"
#include "integration/installed/installed_record.h"
#include "testing/driver/links.h"
#include "tests/windows/journey_fixture.h"
#include "ui/win32/message_box.h"

namespace {

std::vector<testsupport::UmodFile> VersionFiles(const std::string& version, bool oldMap) {
  auto files = testsupport::DemoPackageFiles();
  files[0].content = "Quellfront:Ostvane code " + version;
  for (auto& file : files)
    if (file.name == "System\\Manifest.ini") {
      file.content.replace(file.content.find("Version=100"), 11, "Version=" + version);
      if (oldMap)
        file.content.insert(file.content.find("Folder="), "File=(Src=Maps\\OST-Old.unr)\r\n");
    }
  if (oldMap) files.push_back({"Maps\\OST-Old.unr", "the old map"});
  return files;
}

// Runs a program of Wine's (or any), its standard output read whole.
std::string Output(const std::wstring& commandLine, DWORD timeoutMs = 60000) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  if (!CreatePipe(&read, &write, &inherit, 0)) return "";
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write;
  startup.hStdError = write;
  PROCESS_INFORMATION info{};
  std::wstring command = commandLine;
  BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                nullptr, nullptr, &startup, &info);
  CloseHandle(write);
  std::string text;
  if (started) {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got) text.append(buffer, got);
    WaitForSingleObject(info.hProcess, timeoutMs);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
  }
  CloseHandle(read);
  return text;
}

std::string Uninstaller() {
  wchar_t system[MAX_PATH] = L"";
  GetSystemDirectoryW(system, MAX_PATH);
  return platform::win32::Narrow(std::wstring(system)) + "\\uninstaller.exe";
}

// The installed programs as Wine lists them: "key|||name" lines.
std::string ListedPrograms() {
  return Output(platform::win32::Widen("\"" + Uninstaller() + "\" --list"));
}

// A box of this program's, whichever process shows it.
HWND FindBox(const std::string& text, DWORD timeoutMs = 20000) {
  struct Search {
    std::string text;
    HWND found = nullptr;
  } search{text};
  driver::WaitUntil(
      [&] {
        EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
              auto* s = reinterpret_cast<Search*>(data);
              HWND label = GetDlgItem(window, ui::win32::kBoxTextId);
              if (IsWindowVisible(window) && label &&
                  driver::WindowText(label).find(s->text) != std::string::npos) {
                s->found = window;
                return FALSE;
              }
              return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
      },
      timeoutMs);
  return search.found;
}

}  // namespace

class InstalledPrograms : public Journey {
 protected:
  void SetUp() override {
    Journey::SetUp();
    root = InstallGame();
    key = integration::InstalledKey(root);
    uninstaller = driver::LocalAppDataFolder() + "\\Programs\\Ostvane\\InstallOstvane.exe";
  }
  // The game known to no installer: the package goes in by this program.
  DWORD Install(const std::string& version, bool oldMap = false) {
    WithPackage(testsupport::WriteUmod(VersionFiles(version, oldMap)));
    return driver::RunWizard(program.path(), "/silent /dir=\"" + root + "\"", 60000).exitCode;
  }
  std::string Entry(const char* name) {
    return driver::GetString(HKEY_CURRENT_USER,
                             "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + key,
                             name)
        .value_or("(none)");
  }
  std::string root, key, uninstaller;
};

TEST_F(InstalledPrograms, TheListShowsTheEntryAndRemovalFromItAsksFirst) {
  ASSERT_EQ(Install("100"), static_cast<DWORD>(cli::kDone));
  std::string listed = ListedPrograms();
  EXPECT_NE(listed.find(key + "|||Quellfront:Ostvane Demo (" + root + ")"), std::string::npos)
      << listed;
  EXPECT_TRUE(driver::FileExists(uninstaller));

  // Removal from the list: Wine starts UninstallString as Windows does; the
  // question comes before anything is taken, and No takes nothing.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  std::wstring command = platform::win32::Widen("\"" + Uninstaller() + "\" --remove " + key);
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &info));
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  HWND box = FindBox("Remove Quellfront:Ostvane Demo version 100 from " + root);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(driver::FileExists(root + "\\System\\OstvaneDemo.u"));
  PostMessageW(GetDlgItem(box, IDNO), BM_CLICK, 0, 0);
  driver::WaitUntil([&] { return !IsWindow(box); });
  EXPECT_TRUE(driver::FileExists(root + "\\System\\OstvaneDemo.u"));
  EXPECT_NE(ListedPrograms().find(key), std::string::npos);
}

TEST_F(InstalledPrograms, TheQuietRemovalNeedsNoDownloadAndTakesItAllBack) {
  ASSERT_EQ(Install("100"), static_cast<DWORD>(cli::kDone));
  ASSERT_TRUE(driver::FileExists(DesktopLink()));
  std::string quiet = Entry("QuietUninstallString");
  ASSERT_NE(quiet.find(uninstaller), std::string::npos) << quiet;
  const std::string gameRecord = driver::ReadTextFile(root + "\\System\\Manifest.ini");
  // The download folder is gone. Started from the list as the player (an
  // elevated run leaves its file to the next restart instead).
  driver::RemoveTree(program.path());
  EXPECT_EQ(driver::RunAsPlayer(quiet), std::optional<DWORD>(cli::kDone));
  for (const auto& [path, content] : testsupport::DemoPackageInstalls())
    EXPECT_FALSE(driver::FileExists(root + "\\" + path)) << path;
  EXPECT_FALSE(driver::FileExists(DesktopLink()));
  EXPECT_FALSE(driver::GetString(HKEY_CLASSES_ROOT, ".usa", "").has_value());
  // The game's own record stays the game's.
  std::string record = driver::ReadTextFile(root + "\\System\\Manifest.ini");
  EXPECT_EQ(record.find("[Setup]\r\nProduct=UnrealTournament\r\nGroup=UnrealTournament\r\n"), 0u)
      << record;
  EXPECT_EQ(record.find("Group=OstvaneDemo"), std::string::npos) << record;
  // The entry is gone, and the uninstaller once it has ended.
  EXPECT_EQ(ListedPrograms().find(key), std::string::npos);
  EXPECT_TRUE(driver::WaitUntil([&] { return !driver::FileExists(uninstaller); }, 20000));
}

TEST_F(InstalledPrograms, AnUpgradeLeavesTheNewFilesAndOneEntry) {
  ASSERT_EQ(Install("100", /*oldMap=*/true), static_cast<DWORD>(cli::kDone));
  ASSERT_TRUE(driver::FileExists(root + "\\Maps\\OST-Old.unr"));
  ASSERT_EQ(Install("101"), static_cast<DWORD>(cli::kDone));
  for (const auto& file : VersionFiles("101", false))
    if (file.flags == 0) {
      EXPECT_EQ(driver::ReadTextFile(root + "\\" + file.name), file.content);
    }
  EXPECT_FALSE(driver::FileExists(root + "\\Maps\\OST-Old.unr"));
  std::string listed = ListedPrograms();
  EXPECT_EQ(listed.find(key), listed.rfind(key)) << listed;
  EXPECT_EQ(Entry("DisplayVersion"), "101");
  // Going back: refused without a window, its own exit code.
  EXPECT_EQ(Install("100"), static_cast<DWORD>(cli::kOlderVersion));
  EXPECT_EQ(Entry("DisplayVersion"), "101");
}

TEST_F(InstalledPrograms, RemovalFromOneGameLeavesTheShortcutsAndSavedGamesOfAnother) {
  platform::win32::ComApartment com;
  const std::string other = games / "Second UT";
  driver::InstallStandInGame(other, true, false);
  ASSERT_EQ(Install("100"), static_cast<DWORD>(cli::kDone));
  // Installed into the other game last: the shortcuts and the saved games start it.
  ASSERT_EQ(driver::RunWizard(program.path(), "/silent /dir=\"" + other + "\"", 60000).exitCode,
            static_cast<DWORD>(cli::kDone));
  const std::string otherExe = other + "\\system\\UnrealTournament.exe";
  const std::string otherCommand = "\"" + otherExe + "\" \"%1\"";
  ASSERT_EQ(driver::GetString(HKEY_CLASSES_ROOT, "UTSave\\shell\\open\\command", ""), otherCommand);

  // Removed from the first game, as the list of installed programs does it.
  Output(platform::win32::Widen(Entry("QuietUninstallString")));
  EXPECT_FALSE(driver::FileExists(root + "\\System\\OstvaneDemo.u"));
  EXPECT_TRUE(driver::FileExists(other + "\\System\\OstvaneDemo.u"));
  driver::LinkFields expected{otherExe, other + "\\system\\", "INI=Kallomere.ini"};
  for (const std::string& link : {DesktopLink(), MenuLink()}) {
    SCOPED_TRACE(link);
    ASSERT_TRUE(driver::FileExists(link));
    EXPECT_EQ(driver::ReadLink(link).path, expected.path);
  }
  driver::KeepForLnkinfo(DesktopLink(), "desktop-other-game", expected);
  EXPECT_EQ(driver::GetString(HKEY_CLASSES_ROOT, "UTSave\\shell\\open\\command", ""), otherCommand);
  EXPECT_EQ(driver::GetString(HKEY_CLASSES_ROOT, ".usa", ""), "UTSave");
  std::string listed = ListedPrograms();
  EXPECT_EQ(listed.find(key), std::string::npos) << listed;
  EXPECT_NE(listed.find(integration::InstalledKey(other)), std::string::npos) << listed;

  // Removed from the other game, they start it: they go.
  ASSERT_EQ(
      driver::RunWizard(program.path(), "/remove /silent /dir=\"" + other + "\"", 60000).exitCode,
      static_cast<DWORD>(cli::kDone));
  EXPECT_FALSE(driver::FileExists(DesktopLink()));
  EXPECT_FALSE(driver::FileExists(MenuLink()));
  EXPECT_FALSE(driver::GetString(HKEY_CLASSES_ROOT, ".usa", "").has_value());
  EXPECT_FALSE(driver::FileExists(other + "\\System\\OstvaneDemo.u"));
}
