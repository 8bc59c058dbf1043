#pragma once
// A wizard on the in-memory platform, driven the way the message loop drives it.
#include <gtest/gtest.h>

#include <memory>

#include "testing/support/umod_writer.h"
#include "tests/fakes/test_platform.h"
#include "wizard/form.h"

class WizardTest : public ::testing::Test {
 protected:
  // The user's desktop and Start Menu as a fresh Windows profile has them.
  WizardTest() {
    sys.fileSystem.AddFile("C:\\Setup\\InstallOstvane.exe", "the program");
    sys.fileSystem.AddFolder("C:\\Users\\player\\AppData\\Local\\Temp");
    sys.fileSystem.AddFolder("C:\\Users\\player\\Desktop");
    sys.fileSystem.AddFolder("C:\\Users\\player\\Start Menu\\Programs");
    SetPrograms({fakes::ValueType::String, "C:\\Users\\player\\Start Menu\\Programs"});
  }

  void SetPrograms(fakes::Value value) {
    sys.registry.Set(platform::RootKey::CurrentUser, kShellFolders, "Programs", value);
  }

  static constexpr const char* kGameManifest =
      "[Setup]\r\nProduct=UnrealTournament\r\nGroup=UnrealTournament\r\n\r\n"
      "[RefCounts]\r\nFile:System\\UnrealTournament.exe=1\r\n";

  static constexpr const char* kShellFolders =
      "Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

  // A game installed in C:\Games\UT with both executables and the record
  // its installer keeps.
  void InstallGame(const std::string& root = "C:\\Games\\UT", bool tournament = true,
                   bool unreal = true) {
    sys.fileSystem.AddFolder(root + "\\Maps");
    sys.fileSystem.AddFolder(root + "\\Help");
    sys.fileSystem.AddFile(root + "\\System\\Manifest.ini", kGameManifest);
    if (tournament) sys.fileSystem.AddFile(root + "\\System\\UnrealTournament.exe");
    if (unreal) sys.fileSystem.AddFile(root + "\\System\\Unreal.exe");
  }

  void RegisterGame(const std::string& folder) {
    sys.registry.Set(platform::RootKey::LocalMachine,
                     "Software\\Unreal Technology\\Installed Apps\\UnrealTournament", "Folder",
                     {fakes::ValueType::String, folder}, platform::RegistryView::Wow32);
  }

  wizard::TForm1& Form() {
    if (!form) form = std::make_unique<wizard::TForm1>(sys.services);
    return *form;
  }

  void Next() {
    sys.application.Dispatch([&] { Form().bnNext.Click(); });
  }
  void Quit() {
    sys.application.Dispatch([&] { Form().Button1.Click(); });
  }
  void OpenFolder(const std::string& folder) {
    sys.application.Dispatch([&] { Form().DirectoryListBox1.SetDirectory(folder); });
  }

  // Walks to page 3 with the game at `root` opened in the folder list.
  void ReachOptions(const std::string& root = "C:\\Games\\UT") {
    Next();
    OpenFolder(root);
    Next();
    ASSERT_EQ(Form().Step, 3);
  }

  fakes::TestPlatform sys;
  std::unique_ptr<wizard::TForm1> form;
};
