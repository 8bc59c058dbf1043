// An unattended install over an earlier version, killed while its new files
// are still being written and again while the files they replace stand
// aside; the next run finds the game whole: every file as the package has
// it, the game's record kept, nothing of ours left over.
#include "cli/exit_codes.h"
#include "tests/windows/journey_fixture.h"

namespace {

constexpr int kFiles = 24;

// The demo's files and two dozen textures of `mb` megabytes each, their
// bytes and the package's version marked by `version`.
std::vector<testsupport::UmodFile> TextureFiles(char version, std::size_t mb) {
  auto files = testsupport::DemoPackageFiles();
  std::string lines;
  for (int i = 0; i < kFiles; ++i) {
    std::string name = "Textures\\Ostvane" + std::to_string(i) + ".utx";
    std::string bytes(mb << 20, version);
    for (std::size_t at = 0; at < bytes.size(); at += 4096) bytes[at] = static_cast<char>(i + at);
    files.insert(files.begin(), {name, bytes});
    lines += "File=(Src=" + name + ")\r\n";
  }
  for (auto& file : files)
    if (file.name == "System\\Manifest.ini") {
      std::string group = "[OstvaneGroup]\r\n";
      file.content.insert(file.content.find(group) + group.size(), lines);
      file.content.replace(file.content.find("Version=100"), 11,
                           std::string("Version=10") + version);
    }
  return files;
}

std::string TexturePackage(char version, std::size_t mb) {
  return testsupport::WriteUmod(TextureFiles(version, mb));
}

// Any file of that pattern is there.
bool AnyFile(const std::string& pattern) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(std::wstring(pattern.begin(), pattern.end()).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  return true;
}

std::vector<std::string> FilesBelow(const std::string& folder) {
  std::vector<std::string> found;
  WIN32_FIND_DATAW data;
  std::string pattern = folder + "\\*";
  HANDLE find = FindFirstFileW(std::wstring(pattern.begin(), pattern.end()).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return found;
  do {
    std::wstring wide = data.cFileName;
    std::string name(wide.begin(), wide.end());
    if (name == "." || name == "..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      for (const std::string& below : FilesBelow(folder + "\\" + name)) found.push_back(below);
    } else {
      found.push_back(folder + "\\" + name);
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return found;
}

}  // namespace

class InterruptedInstall : public Journey {
 protected:
  std::string Arguments() {
    return "/silent /tasks=desktop,package /dir=\"" + root + "\" /log=\"" + program / "run.log" +
           "\"";
  }
  // The earlier version installed whole, the newer one beside the program.
  void EarlierVersionInstalled() {
    WithPackage(TexturePackage('1', 1));
    ASSERT_EQ(driver::RunWizard(program.path(), Arguments(), 120000).exitCode,
              static_cast<DWORD>(cli::kDone));
    WithPackage(newer);
  }
  // Starts the newer version's install and kills it as soon as `pattern`
  // shows in the game: true when it was cut off (its journal is there).
  bool KilledWhen(const std::string& pattern) {
    driver::WizardProcess run(program.path(), "", Arguments());
    DWORD start = GetTickCount();
    while (run.Running() && !AnyFile(pattern) && GetTickCount() - start < 120000) {
    }
    if (!run.Running()) return false;
    // As the task manager or a power cut would: no cleanup runs.
    run.Kill();
    return driver::FileExists(root + "\\System\\InstallOstvane.journal") ||
           driver::FileExists(root + "\\System\\InstallOstvane.commit");
  }
  void ExpectTheNextRunFindsItWhole() {
    ASSERT_EQ(driver::RunWizard(program.path(), Arguments(), 120000).exitCode,
              static_cast<DWORD>(cli::kDone));
    std::string log = driver::ReadTextFile(program / "run.log");
    EXPECT_NE(log.find("An earlier run of this program was cut off while it was installing "
                       "OstvaneDemo into " +
                       root),
              std::string::npos)
        << log;
    for (const auto& [name, content] : package)
      EXPECT_TRUE(driver::ReadTextFile(root + "\\" + name) == content) << name;
    std::string record = driver::ReadTextFile(root + "\\System\\Manifest.ini");
    EXPECT_EQ(record.find("[Setup]\r\nProduct=UnrealTournament\r\nGroup=UnrealTournament\r\n"), 0u)
        << record;
    EXPECT_NE(record.find("Version=102"), std::string::npos) << record;
    for (const std::string& file : FilesBelow(root))
      EXPECT_EQ(file.find(".ostvane-"), std::string::npos) << file;
    EXPECT_FALSE(driver::FileExists(root + "\\System\\InstallOstvane.journal"));
    EXPECT_FALSE(driver::FileExists(root + "\\System\\InstallOstvane.commit"));
  }

  void SetUp() override {
    Journey::SetUp();
    root = InstallGame();
    auto files = TextureFiles('2', 4);
    for (const auto& file : files)
      if (file.flags == 0) package.push_back({file.name, file.content});
    newer = testsupport::WriteUmod(files);
  }

  std::string root, newer;
  std::vector<std::pair<std::string, std::string>> package;
};

TEST_F(InterruptedInstall, KilledWhileItsNewFilesAreWrittenTheNextRunPutsItRight) {
  EarlierVersionInstalled();
  ASSERT_TRUE(KilledWhen(root + "\\Textures\\*.ostvane-new"));
  ExpectTheNextRunFindsItWhole();
}

TEST_F(InterruptedInstall, KilledWhileTheReplacedFilesStandAsideTheNextRunPutsItRight) {
  // The moment lasts a few milliseconds: a kill that comes too late finds
  // the install whole, and the test tries again from the earlier version.
  bool cut = false;
  for (int attempt = 0; attempt < 6 && !cut; ++attempt) {
    EarlierVersionInstalled();
    cut = KilledWhen(root + "\\Textures\\*.ostvane-old");
  }
  ASSERT_TRUE(cut) << "the kill never came while the replaced files stood aside";
  ExpectTheNextRunFindsItWhole();
}
