#pragma once
// A fresh program folder per test, the game key cleared, and a wizard to drive.
#include <gtest/gtest.h>

#include <memory>

#include "tests/windows/driver/sandbox.h"
#include "tests/windows/driver/screenshot.h"
#include "tests/windows/driver/wizard_process.h"

class WizardRun : public ::testing::Test {
 protected:
  void SetUp() override { driver::ForgetGame(); }
  void TearDown() override {
    wizard.reset();
    driver::ForgetGame();
  }

  driver::WizardProcess& Start(const std::string& workingFolder = "") {
    wizard = std::make_unique<driver::WizardProcess>(program.path(), workingFolder);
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
