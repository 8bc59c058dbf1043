#include "gamefolder/game_directory_check.h"
#include "gamefolder/installed_game.h"
#include "platform/dialogs.h"
#include "wizard/form.h"

namespace wizard {

bool TForm1::FindInstalledGame() {
  auto folder =
      gamefolder::FindInstalledGameFolder(services_.registry, services_.fileSystem, services_.log);
  if (!folder) return false;
  GameDir = *folder;
  return true;
}

void TForm1::DriveComboBox1Change() {
  DirectoryListBox1.SetDrive(DriveComboBox1.Drive());
  Label2.SetCaption(DirectoryListBox1.Directory());
}

void TForm1::UpdateLabel() { Label2.SetCaption(DirectoryListBox1.Directory()); }

bool TForm1::CheckGameDirectory() {
  std::vector<std::string> selected;
  const auto& entries = DirectoryListBox1.Entries();
  for (int i = 0; i < static_cast<int>(entries.size()); ++i)
    if (DirectoryListBox1.IsSelected(i)) selected.push_back(entries[i].text);
  auto game = gamefolder::LocateGame(services_.fileSystem, DirectoryListBox1.Directory(), selected,
                                     services_.log);
  if (!game) {
    platform::ShowMessage(services_.dialogs, "Wrong directory", platform::BoxKind::Error);
    return false;
  }
  SystemDir = game->systemDir;
  GameDir = game->gameDir;
  HasTournamentExe = game->hasTournamentExe;
  HasUnrealExe = game->hasUnrealExe;
  return true;
}

gamefolder::GameLocation TForm1::Game() const {
  return {SystemDir, GameDir, HasTournamentExe, HasUnrealExe};
}

}  // namespace wizard
