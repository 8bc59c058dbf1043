// Path handling and the game-folder check on any folder tree: the first line
// is the folder the player opened, the others are files and folders on disk,
// the last byte picks the highlighted entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "base/paths.h"
#include "tests/fakes/test_platform.h"
#include "wizard/form.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckPathHelpers(const std::string& path) {
  std::string parent = base::TextBeforeLastBackslash(path);
  Check(parent.size() <= path.size() && path.compare(0, parent.size(), parent) == 0);
  std::string folder = base::FolderPartWithBackslash(path);
  Check(folder.empty() || folder.back() == '\\');
  std::string joined = base::JoinPath(path, "system");
  Check(joined.size() >= path.size() + 6);
  for (const std::string& part : base::SplitFolder(path)) Check(!part.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  std::string input(reinterpret_cast<const char*>(data), size - 1);
  unsigned pick = data[size - 1];
  std::istringstream lines(input);
  std::string opened;
  std::getline(lines, opened);
  CheckPathHelpers(opened);

  fakes::TestPlatform sys;
  std::string line;
  while (std::getline(lines, line)) {
    CheckPathHelpers(line);
    if (!base::DriveLetter(line) || line.size() < 3 || line[2] != '\\') continue;
    if (line.find("\\\\") != std::string::npos) continue;
    if (line.size() > 4 && line.compare(line.size() - 4, 4, ".exe") == 0)
      sys.fileSystem.AddFile(line);
    else
      sys.fileSystem.AddFolder(line);
  }

  wizard::TForm1 form(sys.services);
  sys.application.Dispatch([&] { form.bnNext.Click(); });
  sys.application.Dispatch([&] { form.DirectoryListBox1.SetDirectory(opened); });
  if (!form.DirectoryListBox1.Entries().empty())
    form.DirectoryListBox1.Select(static_cast<int>(pick % form.DirectoryListBox1.Entries().size()));
  sys.application.Dispatch([&] { form.bnNext.Click(); });

  Check(form.Step == 2 || form.Step == 3);
  if (form.Step == 3) {
    // A game was recognised: its system folder exists and holds an executable.
    Check(form.HasTournamentExe || form.HasUnrealExe);
    Check(form.SystemDir.size() >= 7);
    Check(form.SystemDir.compare(form.SystemDir.size() - 7, 7, "\\system") == 0);
    Check(form.GameDir == form.SystemDir.substr(0, form.SystemDir.size() - 7));
    Check(sys.fileSystem.FolderExists(form.SystemDir));
  }
  return 0;
}
