#pragma once
// The game's folder as its installers registered it.
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/log.h"
#include "platform/registry.h"

namespace gamefolder {

// Tries the places the game's installers write to, in order, and returns the
// first "Folder" that names an existing folder. A value of the wrong type in
// the original installer's key throws RegistryError; in the other places it
// is passed over, as the player did not choose it.
std::optional<std::string> FindInstalledGameFolder(platform::Registry& registry,
                                                   const platform::FileSystem& fs,
                                                   platform::Log& log);

}  // namespace gamefolder
