#include "wizard/form.h"

namespace wizard {

namespace {
constexpr const char* kInstalledGameKey =
    "\\Software\\Unreal Technology\\Installed Apps\\UnrealTournament";
}

bool TForm1::FindInstalledGame() {
  std::string folder;
  {
    // The game's installer is a 32-bit program: its key lives in the 32-bit view.
    auto key = services_.registry.OpenReadOnly(platform::RootKey::LocalMachine, kInstalledGameKey,
                                               platform::RegistryView::Wow32);
    folder = key->ReadString("Folder");
  }
  if (folder.empty() || !services_.fileSystem.FolderExists(folder)) return false;
  GameDir = folder;
  return true;
}

}  // namespace wizard
