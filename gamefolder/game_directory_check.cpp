#include "platform/dialogs.h"
#include "platform/paths.h"
#include "wizard/form.h"

namespace wizard {

namespace {
constexpr const char* kSystem = "\\system";
}

bool TForm1::ProbeSystemFolder(const std::string& candidate) {
  platform::FileSystem& fs = services_.fileSystem;
  if (!fs.FolderExists(candidate)) return false;
  fs.SetWorkingFolder(candidate);
  HasTournamentExe = fs.FileExists("UnrealTournament.exe");
  HasUnrealExe = fs.FileExists("Unreal.exe");
  return HasTournamentExe || HasUnrealExe;
}

bool TForm1::CheckGameDirectory() {
  const std::string folder = DirectoryListBox1.Directory();
  std::string found;

  // The folder the player opened.
  std::string candidate = folder + kSystem;
  if (ProbeSystemFolder(candidate)) found = candidate;

  // The entry the player highlighted. Every selected entry is probed.
  if (found.empty()) {
    const auto& entries = DirectoryListBox1.Entries();
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
      if (!DirectoryListBox1.IsSelected(i)) continue;
      candidate = platform::JoinPath(folder, entries[i].text) + kSystem;
      if (ProbeSystemFolder(candidate)) found = candidate;
    }
  }

  // The parent of the opened folder, for a player who opened a game subfolder.
  if (found.empty()) {
    candidate = platform::TextBeforeLastBackslash(folder) + kSystem;
    if (ProbeSystemFolder(candidate)) found = candidate;
  }

  if (found.empty()) {
    platform::ShowMessage(services_.dialogs, "Wrong directory", platform::BoxKind::Error);
    return false;
  }
  SystemDir = found;
  GameDir = SystemDir.substr(0, SystemDir.size() - std::char_traits<char>::length(kSystem));
  return true;
}

}  // namespace wizard
