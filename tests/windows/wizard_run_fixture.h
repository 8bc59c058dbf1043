#pragma once
// A fresh program folder per test, the game key cleared, and a wizard to drive.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/win32/unicode.h"

#include "testing/driver/sandbox.h"
#include "testing/driver/screenshot.h"
#include "testing/driver/wizard_process.h"

class WizardRun : public ::testing::Test {
 protected:
  void SetUp() override { driver::ForgetGame(); }
  void TearDown() override {
    wizard.reset();
    driver::ForgetGame();
  }

  driver::WizardProcess& Start(const std::string& workingFolder = "",
                               const std::string& arguments = "") {
    wizard = std::make_unique<driver::WizardProcess>(program.path(), workingFolder, arguments);
    EXPECT_NE(wizard->Form(), nullptr);
    return *wizard;
  }

  // Next, and the box it brings up (which must come).
  driver::Box NextExpectingBox() {
    wizard->Next();
    auto box = wizard->WaitForBox();
    EXPECT_TRUE(box.has_value());
    return box.value_or(driver::Box{});
  }

  driver::TempFolder program{"program"};
  std::unique_ptr<driver::WizardProcess> wizard;
};

// For tests whose wizard writes shortcuts and associations: what it writes is
// removed before and after, and the Start Menu setting restored.
class OutputRun : public WizardRun {
 protected:
  void SetUp() override {
    WizardRun::SetUp();
    programs = driver::ProgramsFolder();
    RemoveOutput();
  }
  void TearDown() override {
    WizardRun::TearDown();
    driver::SetString(HKEY_CURRENT_USER, driver::kShellFoldersKey, "Programs", programs);
    RemoveOutput();
  }
  void RemoveOutput() {
    driver::RemoveTree(DesktopLink());  // a folder some tests put in its place
    DeleteFileW(platform::win32::Widen(DesktopLink()).c_str());
    driver::RemoveTree(programs + "\\Ostvane");
    // The entries among the installed programs, and the uninstaller with its record.
    driver::RemoveTree(driver::LocalAppDataFolder() + "\\Programs\\Ostvane");
    HKEY uninstall = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kUninstallKeys, 0, KEY_ALL_ACCESS, &uninstall) ==
        ERROR_SUCCESS) {
      std::vector<std::wstring> ours;
      wchar_t name[256];
      for (DWORD i = 0, size = 256; RegEnumKeyExW(uninstall, i, name, &size, nullptr, nullptr,
                                                  nullptr, nullptr) == ERROR_SUCCESS;
           ++i, size = 256)
        if (wcsncmp(name, L"QuellfrontOstvane_", 18) == 0) ours.push_back(name);
      for (const std::wstring& key : ours) RegDeleteTreeW(uninstall, key.c_str());
      RegCloseKey(uninstall);
    }
    for (const char* key : {"UTSave", ".usa", ".umod", "OstvaneTestPackage"}) {
      RegDeleteTreeW(HKEY_CLASSES_ROOT, platform::win32::Widen(key).c_str());
      RegDeleteTreeW(HKEY_CURRENT_USER,
                     platform::win32::Widen(std::string("Software\\Classes\\") + key).c_str());
    }
  }
  static constexpr const wchar_t* kUninstallKeys =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
  std::string DesktopLink() { return driver::DesktopFolder() + "\\Ostvane.lnk"; }
  std::string MenuLink() { return programs + "\\Ostvane\\Ostvane.lnk"; }

  std::string programs;
};
