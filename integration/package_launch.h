#pragma once
// Handing "OstvaneDemo.umod", which lies beside the program, on to be installed.
#include <string>

#include "platform/file_system.h"
#include "platform/log.h"
#include "platform/shell.h"

namespace integration {

enum class PackageOutcome { Opened, SetupStarted, Missing, Failed };

struct PackageResult {
  PackageOutcome outcome;
  std::string message;  // for Missing and Failed: what the player is told
};

// Makes the program's folder the working folder (IoError when it cannot),
// then asks the shell to open the package. When nothing is registered for
// ".umod" files, the game's own package installer `systemDir`\Setup.exe is
// started with "install" and the package's full path.
PackageResult HandOnPackage(platform::FileSystem& fs, platform::Shell& shell,
                            const std::string& systemDir, platform::Log& log);

}  // namespace integration
