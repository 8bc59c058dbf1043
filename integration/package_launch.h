#pragma once
// Handing "OstvaneDemo.umod", which lies beside the program, on to be installed.
#include <string>

#include "gamefolder/game_location.h"
#include "platform/file_system.h"
#include "platform/log.h"
#include "platform/shell.h"

namespace integration {

enum class PackageOutcome { Opened, SetupStarted, Missing, Failed };

struct PackageResult {
  PackageOutcome outcome;
  std::string message;  // for Missing and Failed: what the player is told
};

// Asks the shell to open the package beside the program, by its full path.
// When nothing is registered for ".umod" files, the game's own package
// installer, Setup.exe in the game's system folder, is started with "install"
// and the package's full path.
PackageResult HandOnPackage(platform::FileSystem& fs, platform::Shell& shell,
                            const gamefolder::GameLocation& game, platform::Log& log);

}  // namespace integration
