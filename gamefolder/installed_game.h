#pragma once
// The copies of the game its installers and stores recorded.
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/log.h"
#include "platform/registry.h"

namespace gamefolder {

// Which installer recorded a copy.
enum class CopySource { Registry, OldUnreal, Gog, Steam };

struct GameCopy {
  std::string folder;  // the game's root: its System folder holds the game's program
  CopySource source;
};

// Every copy recorded where today's installers write them, in this order:
// the game's own `Installed Apps` key (HKLM 32-bit view, 64-bit view, HKCU),
// the community installer's uninstall entry, GOG's key, Steam's libraries.
// A folder is taken only when its System folder holds the game's program,
// and once however often it is named; anything else named is logged and
// passed over. A value of the wrong type in the original installer's key
// throws RegistryError; anywhere else it is passed over, as the player did
// not choose it. Reads files and folders: never on the window's thread.
std::vector<GameCopy> FindGameCopies(platform::Registry& registry, platform::FileSystem& fs,
                                     platform::Log& log);

// The copy's installer as the log names it ("Steam", "GOG", "OldUnreal", "registry").
const char* SourceName(CopySource source);

}  // namespace gamefolder
