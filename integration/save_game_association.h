#pragma once
// ".usa" saved games opened by Unreal Tournament.
#include <string>
#include <vector>

#include "gamefolder/game_location.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/shell.h"

namespace integration {

struct AssociationRow {
  std::string key;  // below the classes root
  std::string value;
};

// The four default values, in the order they are written.
std::vector<AssociationRow> SaveGameRows(const gamefolder::GameLocation& game);
// A key of the association as the mod names it: "UTSave..." and ".usa"
// become its own class and extension.
std::string SaveGameKey(const std::string& builtIn);

enum class AssociationScope { Machine, User };

// Writes the rows through HKEY_CLASSES_ROOT; when a standard account is
// refused there, the same rows under HKCU\Software\Classes. Throws
// RegistryError when that fails too, or the first failure was not a refusal.
AssociationScope RegisterSaveGames(platform::Registry& registry, platform::Shell& shell,
                                   const gamefolder::GameLocation& game, platform::Log& log);

}  // namespace integration
