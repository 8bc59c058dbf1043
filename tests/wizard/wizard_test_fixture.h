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

  // A GOG copy at `root`, as GOG's installer registers it.
  void GogGame(const std::string& root) {
    InstallGame(root);
    sys.registry.Set(platform::RootKey::LocalMachine, "Software\\GOG.com\\Games\\1207658692",
                     "path", {fakes::ValueType::String, root}, platform::RegistryView::Wow32);
  }
  // A Steam copy in the library D:\SteamLibrary, which Steam in C:\Steam lists.
  static constexpr const char* kSteamCopy =
      "D:\\SteamLibrary\\steamapps\\common\\Unreal Tournament";
  void SteamGame() {
    sys.registry.Set(platform::RootKey::CurrentUser, "Software\\Valve\\Steam", "SteamPath",
                     {fakes::ValueType::String, "c:/steam"});
    sys.fileSystem.AddFile(
        "C:\\Steam\\steamapps\\libraryfolders.vdf",
        "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"C:\\\\Steam\"\n\t}\n"
        "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"D:\\\\SteamLibrary\"\n\t}\n}\n");
    sys.fileSystem.AddFile("D:\\SteamLibrary\\steamapps\\appmanifest_13240.acf",
                           "\"AppState\"\n{\n\t\"appid\"\t\t\"13240\"\n"
                           "\t\"installdir\"\t\t\"Unreal Tournament\"\n}\n");
    InstallGame(kSteamCopy);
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
