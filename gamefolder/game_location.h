#pragma once
// Where the game is: what the folder checks find and the integration uses.
#include <string>

namespace gamefolder {

struct GameLocation {
  std::string systemDir;  // ends in the lowercase "system" the probe used
  std::string gameDir;    // systemDir without its "\system"
  bool hasTournamentExe = false;
  bool hasUnrealExe = false;

  // The executable the shortcuts start: Unreal Tournament's when it is there.
  std::string Executable() const {
    return systemDir + (hasTournamentExe ? "\\UnrealTournament.exe" : "\\Unreal.exe");
  }
};

}  // namespace gamefolder
