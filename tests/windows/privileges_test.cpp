// The real privileges provider: this process is elevated under Wine, and a
// child given the linked token is not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>
// after windows.h, which it needs
#include <sddl.h>

#include "platform/errors.h"
#include "platform/win32/handles.h"
#include "platform/win32/unicode.h"
#include "platform/win32/win32_privileges.h"
#include "testing/driver/sandbox.h"

namespace {

using platform::win32::UniqueKernelHandle;
using platform::win32::Widen;

// Gives `folder` a protected access list in SDDL while it lives, then one
// that lets everyone do everything, so that it can be removed.
class FolderAccess {
 public:
  FolderAccess(const std::string& folder, const wchar_t* sddl) : folder_(Widen(folder)) {
    applied = Set(sddl);
  }
  ~FolderAccess() { Set(L"D:P(A;OICI;FA;;;WD)"); }
  FolderAccess(const FolderAccess&) = delete;
  FolderAccess& operator=(const FolderAccess&) = delete;
  bool applied = false;
  // Whether the folder keeps the very list it was given.
  bool Kept(const wchar_t* sddl) const {
    DWORD needed = 0;
    GetFileSecurityW(folder_.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    std::vector<BYTE> security(needed);
    wchar_t* text = nullptr;
    if (!needed ||
        !GetFileSecurityW(folder_.c_str(), DACL_SECURITY_INFORMATION, security.data(), needed,
                          &needed) ||
        !ConvertSecurityDescriptorToStringSecurityDescriptorW(
            security.data(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr))
      return false;
    bool same = std::wstring(text) == sddl;
    LocalFree(text);
    return same;
  }

 private:
  bool Set(const wchar_t* sddl) {
    PSECURITY_DESCRIPTOR security = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &security,
                                                              nullptr))
      return false;
    bool set = SetFileSecurityW(folder_.c_str(), DACL_SECURITY_INFORMATION, security);
    LocalFree(security);
    return set;
  }
  std::wstring folder_;
};

// Everyone may only read and list: no file can be added, no entry deleted.
constexpr const wchar_t* kReadOnly = L"D:P(A;OICI;FR;;;WD)";

TOKEN_ELEVATION_TYPE ElevationType() {
  UniqueKernelHandle token;
  TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
  DWORD size = 0;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put()) ||
      !GetTokenInformation(token.get(), TokenElevationType, &type, sizeof type, &size))
    ADD_FAILURE() << "the test's own token cannot be read: " << GetLastError();
  return type;
}

// What a child run reports in its exit code.
enum ChildAnswer : DWORD {
  kChildRan = 0x100,
  kChildElevated = 1,
  kChildMayChangeOpen = 2,
  kChildMayChangeClosed = 4,
  kChildThrew = 8,
};

// A child started with --privileges-child answers for itself and ends here,
// before any test runs: the folders come in OSTVANE_OPEN and OSTVANE_CLOSED.
const bool kIsChild = [] {
  if (!wcsstr(GetCommandLineW(), L"--privileges-child")) return false;
  wchar_t open[MAX_PATH], closed[MAX_PATH];
  if (!GetEnvironmentVariableW(L"OSTVANE_OPEN", open, MAX_PATH) ||
      !GetEnvironmentVariableW(L"OSTVANE_CLOSED", closed, MAX_PATH))
    ExitProcess(1);
  DWORD answer = kChildRan;
  platform::win32::Win32Privileges privileges;
  try {
    if (privileges.Elevated()) answer |= kChildElevated;
    if (privileges.PlayerMayChange(platform::win32::Narrow(open))) answer |= kChildMayChangeOpen;
    if (privileges.PlayerMayChange(platform::win32::Narrow(closed)))
      answer |= kChildMayChangeClosed;
  } catch (const platform::Error&) {
    answer |= kChildThrew;
  }
  ExitProcess(answer);
}();

}  // namespace

TEST(PrivilegesProvider, WineRunsThisTestElevatedWithALinkedToken) {
  ASSERT_EQ(ElevationType(), TokenElevationTypeFull);
  platform::win32::Win32Privileges privileges;
  EXPECT_TRUE(privileges.Elevated());
}

TEST(PrivilegesProvider, ThePlayerMayChangeAFreshFolderButNotOneOnlyReadable) {
  driver::TempFolder open("privileges-open");
  driver::TempFolder closed("privileges-closed");
  FolderAccess readOnly(closed.path(), kReadOnly);
  ASSERT_TRUE(readOnly.applied) << GetLastError();
  platform::win32::Win32Privileges privileges;

  EXPECT_TRUE(privileges.PlayerMayChange(open.path()));
  EXPECT_TRUE(privileges.PlayerMayChange(open.path() + "\\"));
  EXPECT_FALSE(privileges.PlayerMayChange(closed.path()));
}

TEST(PrivilegesProvider, OnlyAddingFilesIsNotEnough) {
  driver::TempFolder folder("privileges-add");
  // Files may be added and read, but not deleted nor renamed.
  const wchar_t* addOnlySddl = L"D:P(A;OICI;0x1200a9;;;WD)(A;;0x6;;;WD)";
  FolderAccess addOnly(folder.path(), addOnlySddl);
  ASSERT_TRUE(addOnly.applied) << GetLastError();
  if (!addOnly.Kept(addOnlySddl))
    GTEST_SKIP() << "platform limit: Wine keeps a folder's access list only as its Unix mode, "
                    "where one write bit is adding, deleting and renaming at once";
  platform::win32::Win32Privileges privileges;

  EXPECT_FALSE(privileges.PlayerMayChange(folder.path()));
}

TEST(PrivilegesProvider, AFolderThatIsNotThereOrIsAFileIsAFailureInTheSystemsWords) {
  driver::TempFolder root("privileges-missing");
  driver::WriteTextFile(root / "file.txt", "not a folder");
  platform::win32::Win32Privileges privileges;
  const struct {
    std::string path;
    DWORD error;
  } cases[] = {
      {root / "missing", ERROR_FILE_NOT_FOUND},
      {root / "missing\\below", ERROR_PATH_NOT_FOUND},
      {root / "file.txt", ERROR_DIRECTORY},
      {"", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      privileges.PlayerMayChange(c.path);
      ADD_FAILURE() << "no failure";
    } catch (const platform::IoError& e) {
      EXPECT_EQ(std::string(e.what()), platform::IoErrorText(c.error));
    }
  }
}

TEST(PrivilegesProvider, AChildGivenTheLinkedTokenIsLimitedAndAnswersForItself) {
  driver::TempFolder open("privileges-child-open");
  driver::TempFolder closed("privileges-child-closed");
  FolderAccess readOnly(closed.path(), kReadOnly);
  ASSERT_TRUE(readOnly.applied) << GetLastError();

  UniqueKernelHandle token, primary;
  TOKEN_LINKED_TOKEN linked{};
  DWORD size = 0;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put()));
  ASSERT_TRUE(GetTokenInformation(token.get(), TokenLinkedToken, &linked, sizeof linked, &size));
  UniqueKernelHandle linkedToken(linked.LinkedToken);
  if (!DuplicateTokenEx(linkedToken.get(), MAXIMUM_ALLOWED, nullptr, SecurityImpersonation,
                        TokenPrimary, primary.put()))
    GTEST_SKIP() << "platform limit: the linked token cannot be made a primary token ("
                 << GetLastError() << ")";

  SetEnvironmentVariableW(L"OSTVANE_OPEN", Widen(open.path()).c_str());
  SetEnvironmentVariableW(L"OSTVANE_CLOSED", Widen(closed.path()).c_str());
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring line = L"\"" + std::wstring(exe) + L"\" --privileges-child";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  BOOL created = CreateProcessAsUserW(primary.get(), exe, line.data(), nullptr, nullptr, FALSE, 0,
                                      nullptr, nullptr, &startup, &started);
  DWORD error = GetLastError();
  SetEnvironmentVariableW(L"OSTVANE_OPEN", nullptr);
  SetEnvironmentVariableW(L"OSTVANE_CLOSED", nullptr);
  ASSERT_TRUE(created) << error;
  UniqueKernelHandle process(started.hProcess), thread(started.hThread);
  ASSERT_EQ(WaitForSingleObject(process.get(), 30000), WAIT_OBJECT_0);
  DWORD answer = 0;
  GetExitCodeProcess(process.get(), &answer);

  ASSERT_TRUE(answer & kChildRan) << std::hex << answer;
  EXPECT_FALSE(answer & kChildThrew) << std::hex << answer;
  EXPECT_FALSE(answer & kChildElevated) << std::hex << answer;
  EXPECT_TRUE(answer & kChildMayChangeOpen) << std::hex << answer;
  EXPECT_FALSE(answer & kChildMayChangeClosed) << std::hex << answer;
}
