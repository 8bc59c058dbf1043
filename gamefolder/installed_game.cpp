#include "gamefolder/installed_game.h"

#include "platform/errors.h"

namespace gamefolder {

namespace {

// The leading backslash marks the path as one from the root.
constexpr const char* kInstalledGameKey =
    "\\Software\\Unreal Technology\\Installed Apps\\UnrealTournament";

struct Place {
  platform::RootKey root;
  platform::RegistryView view;
  const char* name;
  bool strict;  // a wrong type is an error the player sees
};

// The original installer is a 32-bit program, so its key lives in the 32-bit
// view. Store copies write it under HKCU, some tools in the 64-bit view.
constexpr Place kPlaces[] = {
    {platform::RootKey::LocalMachine, platform::RegistryView::Wow32, "HKLM (32-bit view)", true},
    {platform::RootKey::LocalMachine, platform::RegistryView::Wow64, "HKLM (64-bit view)", false},
    {platform::RootKey::CurrentUser, platform::RegistryView::Native, "HKCU", false},
};

}  // namespace

std::optional<std::string> FindInstalledGameFolder(platform::Registry& registry,
                                                   const platform::FileSystem& fs,
                                                   platform::Log& log) {
  for (const Place& place : kPlaces) {
    std::string where = std::string(place.name) + kInstalledGameKey + " Folder";
    std::string folder;
    try {
      auto key =
          registry.Open(place.root, kInstalledGameKey, platform::KeyAccess::Read, place.view);
      // A key or value the system will not let us read counts as not set.
      if (key) folder = key->ReadString("Folder").value_or("");
    } catch (const platform::RegistryError& e) {
      log.Write("read " + where + ": " + e.what());
      if (place.strict && e.IsInvalidType()) throw;
      continue;
    }
    if (folder.empty()) {
      log.Write("read " + where + ": not set");
      continue;
    }
    if (!fs.FolderExists(folder)) {
      log.Write("read " + where + " = \"" + folder + "\": no such folder, passed over");
      continue;
    }
    log.Write("read " + where + " = \"" + folder + "\": the installed game");
    return folder;
  }
  return std::nullopt;
}

}  // namespace gamefolder
