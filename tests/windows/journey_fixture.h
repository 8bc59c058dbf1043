#pragma once
// A whole journey's setting: a stand-in game, the package beside the program,
// a stand-in package installer, and what the run leaves on the system.
#include <objbase.h>

#include <algorithm>

#include "platform/win32/handles.h"
#include "testing/support/umod_writer.h"
#include "testing/driver/planted_dlls.h"
#include "tests/windows/wizard_run_fixture.h"

inline constexpr const char* kPackageClass = "OstvaneTestPackage";  // removed by OutputRun

class Journey : public OutputRun {
 protected:
  void SetUp() override {
    OutputRun::SetUp();
    handler = handlerFolder / "umod-installer.exe";
    driver::CopyTo(driver::RecorderExe(), handler);
  }

  void WithPackage(const std::string& bytes = testsupport::DemoPackage()) {
    driver::WriteTextFile(program / "OstvaneDemo.umod", bytes);
  }
  void WithPackageHandler() {
    driver::SetString(HKEY_CLASSES_ROOT, ".umod", "", kPackageClass);
    driver::SetString(HKEY_CLASSES_ROOT, std::string(kPackageClass) + "\\shell\\open\\command", "",
                      "\"" + handler + "\" \"%1\"");
  }
  std::string InstallGame(bool tournament = true, bool unreal = false) {
    std::string root = games / "Unreal Tournament";
    game = driver::InstallStandInGame(root, tournament, unreal);
    return root;
  }

  // A registered game, the package beside the program and a program to open it.
  std::string PrepareEverything() {
    std::string root = InstallGame();
    driver::RegisterGame(root);
    WithPackage();
    WithPackageHandler();
    return root;
  }
  // A volatile key cannot take the lasting subkeys the association needs:
  // writing them fails in the registry wrapper, mid-step.
  void BlockTheAssociation() {
    platform::win32::UniqueKey key;
    RegCreateKeyExW(HKEY_CLASSES_ROOT, L"UTSave", 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                    nullptr, key.put(), nullptr);
  }
  // Page 3's Next with the association blocked: the default error box, answered.
  // Page 3's Next with the association refused: its error box comes next.
  driver::WizardProcess& ToTheAssociationRefusedOnPageThree() {
    driver::RegisterGame(InstallGame());
    BlockTheAssociation();
    auto& w = Start();
    NextTo("DirectoryListBox1");
    NextTo("CheckBox1");
    w.Next();
    return w;
  }
  driver::WizardProcess& ToAPlatformErrorOnPageThree() {
    auto& w = ToTheAssociationRefusedOnPageThree();
    ExpectBox("Failed to set data for ''", "Ostvane Configuration", {"OK"}, IDOK);
    return w;
  }
  void ToPageFour() {
    NextTo("DirectoryListBox1");
    NextTo("CheckBox1");
    NextTo("Memo1");
  }

  // Next, to the page whose control shows.
  void NextTo(const char* shown) {
    wizard->Next();
    ASSERT_TRUE(wizard->WaitVisible(shown)) << shown;
  }
  void ExpectBox(const char* text, const char* caption, std::vector<std::string> buttons,
                 int press) {
    ExpectBoxOf(*wizard, text, press, caption, buttons);
  }
  void ExpectBoxOf(driver::WizardProcess& w, const char* text, int press,
                   const char* caption = "Confirm",
                   std::vector<std::string> buttons = {"&Yes", "&No"}) {
    auto box = w.WaitForBox();
    ASSERT_TRUE(box) << text;
    EXPECT_EQ(box->text, text);
    EXPECT_EQ(box->caption, caption);
    EXPECT_EQ(box->buttons, buttons);
    w.PressBoxButton(*box, press);
  }
  // The whole road and an unattended run with a marking DLL beside the
  // program under the name of each DLL the wizard loads, and the loader told
  // to prefer a DLL found beside the program, as Windows does for any name
  // that is not one of its known DLLs: none may be loaded.
  void WalkPastPlantedDlls() {
    platform::win32::ComApartment com;
    PrepareEverything();
    std::vector<std::string> names = driver::DllsToPlant(driver::WizardExe());
    for (const char* name : {"comctl32.dll", "uxtheme.dll", "shell32.dll", "oleacc.dll"})
      EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    driver::PlantedDlls planted(program.path(), names);

    auto& w = Start();
    NextTo("DirectoryListBox1");
    // A screen reader's question binds oleacc and oleaut32; the folder icons shell32.
    EXPECT_EQ(driver::AccessibleName(w.Control("DirectoryListBox1")),
              "Please locate your Unreal Tournament directory");
    NextTo("CheckBox1");
    NextTo("Memo1");
    w.Next();
    ASSERT_TRUE(w.WaitForExit());
    EXPECT_EQ(w.ExitCode(), 0u);
    EXPECT_TRUE(driver::WaitForStarts(handler, 1));
    EXPECT_TRUE(driver::FileExists(DesktopLink()));
    EXPECT_EQ(planted.Loaded(), std::vector<std::string>{});

    driver::CommandRun run = driver::RunWizard(program.path(), "/silent /tasks=desktop");
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(planted.Loaded(), std::vector<std::string>{});
  }

  bool NothingWritten() {
    return !driver::FileExists(driver::DesktopFolder() + "\\Ostvane.lnk") &&
           !driver::FolderExists(programs + "\\Ostvane") &&
           !driver::GetString(HKEY_CLASSES_ROOT, ".usa", "").has_value();
  }

  driver::TempFolder games{"games"};
  driver::TempFolder handlerFolder{"handler"};
  std::string handler;
  driver::StandInGame game;
};
