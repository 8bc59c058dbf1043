#include <utility>

#include "wizard/form.h"

namespace wizard {

void TForm1::RegisterSaveGames() {
  // The executable's path is quoted: a game folder with a blank must not let
  // Windows start C:\Program.exe instead.
  const std::pair<std::string, std::string> rows[] = {
      {"UTSave", "UT Savegame File"},
      {"UTSave\\DefaultIcon", GameDir + "\\Help\\Unreal.ico"},
      {"UTSave\\shell\\open\\command", "\"" + SystemDir + "\\UnrealTournament.exe\" \"%1\""},
      {".usa", "UTSave"},
  };
  for (const auto& [path, value] : rows) {
    auto key = services_.registry.OpenOrCreate(platform::RootKey::ClassesRoot, path);
    key->WriteDefaultString(value);
  }
  services_.shell.NotifyAssociationsChanged();
}

}  // namespace wizard
