#pragma once
// A fresh program folder per test, the game key cleared, and a wizard to drive.
#include <gtest/gtest.h>

#include <memory>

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
    DeleteFileW(win32::Widen(DesktopLink()).c_str());
    driver::RemoveTree(programs + "\\Ostvane");
    for (const char* key : {"UTSave", ".usa", ".umod", "OstvaneTestPackage"}) {
      RegDeleteTreeW(HKEY_CLASSES_ROOT, win32::Widen(key).c_str());
      RegDeleteTreeW(HKEY_CURRENT_USER,
                     win32::Widen(std::string("Software\\Classes\\") + key).c_str());
    }
  }
  std::string DesktopLink() { return driver::DesktopFolder() + "\\Ostvane.lnk"; }
  std::string MenuLink() { return programs + "\\Ostvane\\Ostvane.lnk"; }

  std::string programs;
};
