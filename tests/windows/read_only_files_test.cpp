// The player's protected settings: a read-only System\UnrealTournament.ini
// that a package edits, through an install, an upgrade and a removal; it
// stays read-only, nothing of ours is left over, and each exit code is honest.
#include "cli/exit_codes.h"
#include "tests/windows/journey_fixture.h"

namespace {

// The demo package at a version, its ini line naming that version.
std::string Version(const std::string& version) {
  // Both edits land in the one manifest file and the other files pass through untouched. For "101"
  // the result holds Version=101 and ServerPackages=OstvaneDemo101.
  auto files = testsupport::DemoPackageFiles();
  for (auto& file : files)
    if (file.name == "System\\Manifest.ini") {
      std::string& text = file.content;
      // The lengths 11 and 26 are those of the searched texts. If a text is absent, find gives
      // npos and replace throws, so a changed demo package stops the test here instead of passing
      // unedited.
      text.replace(text.find("Version=100"), 11, "Version=" + version);
      text.replace(text.find("ServerPackages=OstvaneDemo"), 26,
                   "ServerPackages=OstvaneDemo" + version);
    }
  return testsupport::WriteUmod(files);
}

bool ReadOnly(const std::string& path) {
  // INVALID_FILE_ATTRIBUTES has every bit set, the read-only one too, so it is ruled out first; a
  // missing file thus counts as not read-only.
  DWORD attributes = GetFileAttributesW(platform::win32::Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// Walks the tree depth first and collects full paths of files only: a folder is entered, but its
// own name is never matched. A folder that can't be listed gives an empty result, the same as one
// with nothing left over.
std::vector<std::string> LeftOvers(const std::string& folder) {
  std::vector<std::string> found;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(platform::win32::Widen(folder + "\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return found;
  do {
    std::string name = platform::win32::Narrow(data.cFileName);
    // Without this skip the recursion would enter the same folder again and climb to its parent.
    if (name == "." || name == "..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      for (const std::string& below : LeftOvers(folder + "\\" + name)) found.push_back(below);
    } else if (name.find(".ostvane-") != std::string::npos || name.find("InstallOstvane.") == 0) {
      found.push_back(folder + "\\" + name);
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return found;
}

}  // namespace

class ReadOnlyFiles : public Journey {};

TEST_F(ReadOnlyFiles, AProtectedIniIsEditedUpgradedAndRestoredAndStaysProtected) {
  const std::string root = InstallGame();
  const std::string ini = root + "\\System\\UnrealTournament.ini";
  // The baseline for the end of the journey: removal has to bring back exactly this text.
  const std::string before = driver::ReadTextFile(ini);
  ASSERT_TRUE(SetFileAttributesW(platform::win32::Widen(ini).c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(ReadOnly(ini));
  const std::string log = " /log=\"" + program / "run.log" + "\"";
  auto run = [&](const std::string& arguments) {
    return driver::RunWizard(program.path(), arguments + log, 120000).exitCode;
  };
  // Install and upgrade share this command line; only the package set by WithPackage before each
  // run differs.
  const std::string install = "/silent /tasks=desktop,package /dir=\"" + root + "\"";

  WithPackage(Version("100"));
  EXPECT_EQ(run(install), static_cast<DWORD>(cli::kDone))
      << driver::ReadTextFile(program / "run.log");
  EXPECT_NE(driver::ReadTextFile(ini).find("ServerPackages=OstvaneDemo100"), std::string::npos);
  EXPECT_TRUE(ReadOnly(ini));
  EXPECT_EQ(LeftOvers(root), std::vector<std::string>{});

  // The newer version's line replaces the older's.
  WithPackage(Version("101"));
  EXPECT_EQ(run(install), static_cast<DWORD>(cli::kDone))
      << driver::ReadTextFile(program / "run.log");
  std::string upgraded = driver::ReadTextFile(ini);
  EXPECT_NE(upgraded.find("ServerPackages=OstvaneDemo101"), std::string::npos) << upgraded;
  // The old line must be gone, since an upgrade that merely appended its own would pass the check
  // above.
  EXPECT_EQ(upgraded.find("ServerPackages=OstvaneDemo100"), std::string::npos) << upgraded;
  EXPECT_TRUE(ReadOnly(ini));
  EXPECT_EQ(LeftOvers(root), std::vector<std::string>{});

  EXPECT_EQ(run("/remove /silent /dir=\"" + root + "\""), static_cast<DWORD>(cli::kDone))
      << driver::ReadTextFile(program / "run.log");
  EXPECT_EQ(driver::ReadTextFile(ini), before);
  EXPECT_TRUE(ReadOnly(ini));
  EXPECT_FALSE(driver::FileExists(root + "\\System\\OstvaneDemo.u"));
  EXPECT_EQ(LeftOvers(root), std::vector<std::string>{});
  // Windows refuses to delete a read-only file, so the protection is lifted once the last check is
  // done.
  SetFileAttributesW(platform::win32::Widen(ini).c_str(), FILE_ATTRIBUTE_NORMAL);
}
