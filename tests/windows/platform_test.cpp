// The real platform provider, in this process, on the real registry and files.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

#include <windows.h>
// after windows.h, which it needs
#include <sddl.h>

#include "platform/errors.h"
#include "platform/win32/handles.h"
#include "platform/win32/unicode.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_shell.h"
#include "testing/driver/sandbox.h"
#include "ui/win32/base_window.h"
#include "ui/win32/view.h"

namespace {
const char* kKey = "Software\\Ostvane Tests\\Values";

// Lets everyone only read the key while it lives; its owner may always
// change that, which puts the key's own access list back.
class ReadOnlyKey {
 public:
  ReadOnlyKey(HKEY root, const char* path) {
    if (RegOpenKeyExW(root, platform::win32::Widen(path).c_str(), 0, READ_CONTROL | WRITE_DAC,
                      key_.put()) != ERROR_SUCCESS)
      return;
    DWORD size = 0;
    RegGetKeySecurity(key_.get(), DACL_SECURITY_INFORMATION, nullptr, &size);
    saved_.resize(size);
    if (RegGetKeySecurity(key_.get(), DACL_SECURITY_INFORMATION, saved_.data(), &size) !=
        ERROR_SUCCESS) {
      saved_.clear();
      return;
    }
    PSECURITY_DESCRIPTOR readOnly = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;KR;;;WD)", SDDL_REVISION_1,
                                                              &readOnly, nullptr))
      return;
    applied = RegSetKeySecurity(key_.get(), DACL_SECURITY_INFORMATION, readOnly) == ERROR_SUCCESS;
    LocalFree(readOnly);
  }
  ~ReadOnlyKey() {
    if (!saved_.empty()) RegSetKeySecurity(key_.get(), DACL_SECURITY_INFORMATION, saved_.data());
  }
  bool applied = false;

 private:
  platform::win32::UniqueKey key_;
  std::vector<BYTE> saved_;
};
}  // namespace

class RegistryProvider : public ::testing::Test {
 protected:
  void TearDown() override {
    driver::DeleteKeyTree(HKEY_CURRENT_USER, "Software\\Ostvane Tests");
    driver::DeleteKeyTree(HKEY_LOCAL_MACHINE, "Software\\Ostvane Tests", KEY_WOW64_32KEY);
  }
  std::optional<std::string> Read(const std::string& name) {
    auto key = registry.Open(platform::RootKey::CurrentUser, kKey, platform::KeyAccess::Read);
    if (!key) throw std::logic_error("the test's key is missing");
    return key->ReadString(name);
  }
  platform::win32::Win32Registry registry;
};

TEST_F(RegistryProvider, ReadsStringsWhateverTheirStoredForm) {
  driver::SetString(HKEY_CURRENT_USER, kKey, "Plain", "C:\\Games\\Unreal Tournament");
  driver::SetString(HKEY_CURRENT_USER, kKey, "Cyrillic", "C:\\Игры\\UT 游戏");
  SetEnvironmentVariableW(L"OSTVANE_TEST_ROOT", L"C:\\Expanded");
  driver::SetString(HKEY_CURRENT_USER, kKey, "Expand", "%OSTVANE_TEST_ROOT%\\UT", 0, REG_EXPAND_SZ);
  const wchar_t unterminated[] = {L'C', L':', L'\\', L'U', L'T'};
  driver::SetValue(HKEY_CURRENT_USER, kKey, "Unterminated", REG_SZ, unterminated,
                   sizeof unterminated);
  driver::SetValue(HKEY_CURRENT_USER, kKey, "OddLength", REG_SZ, L"C:\\X", 7);
  std::string longValue(65536, 'x');
  driver::SetString(HKEY_CURRENT_USER, kKey, "Long", longValue);
  driver::SetString(HKEY_CURRENT_USER, kKey, "Empty", "");

  EXPECT_EQ(Read("Plain"), "C:\\Games\\Unreal Tournament");
  EXPECT_EQ(Read("Cyrillic"), "C:\\Игры\\UT 游戏");
  EXPECT_EQ(Read("Expand"), "C:\\Expanded\\UT");
  EXPECT_EQ(Read("Unterminated"), "C:\\UT");
  EXPECT_EQ(Read("OddLength"), "C:\\");  // half a character is dropped
  EXPECT_EQ(Read("Long"), longValue);
  EXPECT_EQ(Read("Empty"), "");  // there, and empty: not absent
  EXPECT_EQ(Read("Absent"), std::nullopt);
  EXPECT_EQ(registry.Open(platform::RootKey::CurrentUser, "Software\\No Such Key",
                          platform::KeyAccess::Read),
            nullptr);
}

TEST_F(RegistryProvider, OtherTypesAreInvalidData) {
  DWORD number = 1;
  driver::SetValue(HKEY_CURRENT_USER, kKey, "Folder", REG_DWORD, &number, sizeof number);
  driver::SetValue(HKEY_CURRENT_USER, kKey, "Binary", REG_BINARY, "C:\\", 3);
  driver::SetValue(HKEY_CURRENT_USER, kKey, "Multi", REG_MULTI_SZ, L"C:\\\0\0", 10);
  for (const char* name : {"Folder", "Binary", "Multi"}) {
    try {
      Read(name);
      ADD_FAILURE() << name << " was read";
    } catch (const platform::RegistryError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Invalid data type for '") + name + "'");
    }
  }
}

TEST_F(RegistryProvider, The32BitViewIsReadApart) {
  driver::SetString(HKEY_LOCAL_MACHINE, "Software\\Ostvane Tests", "Folder", "C:\\Wow32",
                    KEY_WOW64_32KEY);
  auto wow = registry.Open(platform::RootKey::LocalMachine, "\\Software\\Ostvane Tests",
                           platform::KeyAccess::Read, platform::RegistryView::Wow32);
  ASSERT_NE(wow, nullptr);
  EXPECT_EQ(wow->ReadString("Folder"), "C:\\Wow32");
  auto native = registry.Open(platform::RootKey::LocalMachine, "Software\\Ostvane Tests",
                              platform::KeyAccess::Read);
  EXPECT_TRUE(!native || !native->ReadString("Folder"));
}

TEST_F(RegistryProvider, CreatesWritesAndDeletes) {
  const char* deep = "Software\\Ostvane Tests\\a\\b";
  registry.Create(platform::RootKey::CurrentUser, deep)->WriteString("", "value é");
  EXPECT_EQ(driver::GetString(HKEY_CURRENT_USER, deep, ""), "value é");
  auto key = registry.Open(platform::RootKey::CurrentUser, deep, platform::KeyAccess::ReadWrite);
  ASSERT_NE(key, nullptr);
  key->WriteString("Named", "second");
  EXPECT_EQ(driver::GetString(HKEY_CURRENT_USER, deep, "Named"), "second");
  EXPECT_TRUE(key->DeleteValue(""));
  EXPECT_FALSE(key->DeleteValue(""));  // no longer there
  EXPECT_EQ(key->ReadString(""), std::nullopt);
  EXPECT_EQ(key->ReadString("Named"), "second");
}

// A key that grants only reading: opened to read, refused with the system's
// words for more, and its writes refused where it was opened to read.
TEST_F(RegistryProvider, RefusalsAreErrorsThatSaySo) {
  driver::SetString(HKEY_CURRENT_USER, kKey, "Programs", "C:\\Menu");
  auto reading = registry.Open(platform::RootKey::CurrentUser, kKey, platform::KeyAccess::Read);
  ASSERT_NE(reading, nullptr);
  try {
    reading->WriteString("Programs", "elsewhere");
    ADD_FAILURE() << "a key opened to read took a write";
  } catch (const platform::RegistryError& e) {
    EXPECT_STREQ(e.what(), "Failed to set data for 'Programs'");
    EXPECT_TRUE(e.AccessDenied());
  }
  ReadOnlyKey readOnly(HKEY_CURRENT_USER, kKey);
  ASSERT_TRUE(readOnly.applied);
  for (platform::KeyAccess access : {platform::KeyAccess::ReadWrite, platform::KeyAccess::Full}) {
    try {
      registry.Open(platform::RootKey::CurrentUser, kKey, access);
      ADD_FAILURE() << "opened for more than reading";
    } catch (const platform::RegistryError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(std::string("Cannot open '") + kKey + "': ", 0), 0u)
          << e.what();
      EXPECT_TRUE(e.AccessDenied());
      EXPECT_FALSE(e.IsInvalidType());
    }
  }
  EXPECT_EQ(registry.Open(platform::RootKey::CurrentUser, kKey, platform::KeyAccess::Read)
                ->ReadString("Programs"),
            "C:\\Menu");
}

TEST(FileSystemProvider, FoldersFilesAndTheWorkingFolder) {
  driver::TempFolder root("fs");
  std::string deep = root / "Unreal Tournament Игра 游戏";
  driver::MakeFolders(deep + "\\System");
  driver::WriteTextFile(deep + "\\System\\Unreal.exe", "");
  for (const char* name : {"map10", "Map2", "map1", "zeta", "Alpha"})
    driver::MakeFolders(root / name);

  platform::win32::Win32FileSystem fs;
  EXPECT_TRUE(fs.FolderExists(deep));
  EXPECT_FALSE(fs.FolderExists(deep + "\\System\\Unreal.exe"));
  EXPECT_FALSE(fs.FolderExists(""));
  fs.SetWorkingFolder(deep + "\\system");
  EXPECT_TRUE(fs.FileExists("Unreal.exe"));
  EXPECT_FALSE(fs.FileExists("UnrealTournament.exe"));
  fs.SetWorkingFolder(deep);
  EXPECT_FALSE(fs.FileExists("System"));  // a folder is no file
  EXPECT_EQ(fs.WorkingFolder(), deep);
  EXPECT_EQ(fs.Subfolders(root.path()),
            (std::vector<std::string>{"Alpha", "map1", "Map2", "map10",
                                      "Unreal Tournament Игра 游戏", "zeta"}));
  try {
    fs.SetWorkingFolder(root / "gone");
    ADD_FAILURE() << "entered a missing folder";
  } catch (const platform::IoError& e) {
    EXPECT_EQ(std::string(e.what()), "File not found");
  }
  EXPECT_TRUE(fs.CreateFolder(root / "new"));
  EXPECT_TRUE(fs.CreateFolder(root / "new"));  // already there
  EXPECT_FALSE(fs.CreateFolder(root / "missing\\parent"));
  std::string program = fs.ProgramFolder();
  EXPECT_EQ(program.back(), '\\');
  EXPECT_TRUE(driver::FileExists(program + "ostvane_windows_tests.exe"));
}

TEST(FileSystemProvider, PathsNearTheLimitWork) {
  driver::TempFolder root("long");
  std::string path = root.path();
  while (path.size() < 230) path += "\\" + std::string(20, 'd');
  driver::MakeFolders(path + "\\System");
  driver::WriteTextFile(path + "\\System\\UnrealTournament.exe", "");
  platform::win32::Win32FileSystem fs;
  fs.SetWorkingFolder(path + "\\system");
  EXPECT_TRUE(fs.FileExists("UnrealTournament.exe"));
  EXPECT_EQ(fs.Subfolders(path), std::vector<std::string>{"System"});
}

namespace {

// A window whose object tells when its handler runs after the object is gone.
class Probe : public ui::win32::BaseWindow<Probe> {
 public:
  Probe(bool& gone, int& lateMessages) : gone_(gone), lateMessages_(lateMessages) {
    CreateWindowExW(0, ui::win32::RegisterWindowClass(L"OstvaneTestProbe", Proc), L"probe",
                    WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                    GetModuleHandleW(nullptr), this);
  }
  ~Probe() { gone_ = true; }

 private:
  friend class ui::win32::BaseWindow<Probe>;
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (gone_) ++lateMessages_;
    return DefWindowProcW(hwnd_, message, wParam, lParam);
  }
  bool& gone_;
  int& lateMessages_;
};

}  // namespace

TEST(BaseWindow, ItsWindowGoesWithoutCallingTheObjectThatIsGone) {
  bool gone = false;
  int lateMessages = 0;
  HWND window = nullptr;
  {
    Probe probe(gone, lateMessages);
    window = probe.hwnd();
    ASSERT_TRUE(IsWindow(window));
  }
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(lateMessages, 0);  // WM_DESTROY and WM_NCDESTROY went to the default procedure
}
