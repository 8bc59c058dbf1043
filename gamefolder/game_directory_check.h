#pragma once
// Recognising a game installation from a folder the player chose.
#include <optional>
#include <string>
#include <vector>

#include "gamefolder/game_location.h"
#include "platform/file_system.h"
#include "platform/log.h"

namespace gamefolder {

// Tries, in turn, `folder`\system, `folder`\<each selected entry>\system and
// the parent of `folder`\system. Each probe makes its candidate the working
// folder and tests the executables by bare name there, so a success leaves
// the game's system folder as the working folder. Throws IoError when a
// candidate exists but cannot be entered.
// Every path LocateGame looks at, as full paths: looked at beforehand away
// from the window's thread, they answer at once when LocateGame probes them.
std::vector<std::string> ProbedPaths(const std::string& folder,
                                     const std::vector<std::string>& selectedEntries);

std::optional<GameLocation> LocateGame(platform::FileSystem& fs, const std::string& folder,
                                       const std::vector<std::string>& selectedEntries,
                                       platform::Log& log);

}  // namespace gamefolder
