/*
 * Gives the install, the recovery and the removal their root in a game's folder. The flag that
 * ElevatedRun works out decides in GameRoot whether links are followed.
 */
#include "integration/package/game_root.h"

#include "integration/package/plan.h"
#include "platform/errors.h"

namespace integration {

bool ElevatedRun(platform::Privileges& privileges, platform::Log& log) {
  try {
    bool elevated = privileges.Elevated();
    log.Write(elevated ? "elevated: links below the game are not followed" : "not elevated");
    return elevated;
  } catch (const platform::Error& e) {
    log.Write(std::string("elevation unknown (") + e.what() +
              "): links below the game are not followed");
    return true;
  }
}

platform::Root GameRoot(platform::FileSystem& fs, platform::Log& log, const std::string& gameDir,
                        bool elevated) {
  // The list names the paths outside the folder: the package beside the program, and the program
  // itself only when it carries the package.
  return platform::Root(
      fs, log, gameDir, /*followLinks=*/!elevated,
      {fs.ProgramFolder() + kPackageName,
       IsCarriedPackage(fs, fs.ProgramPath()) ? fs.ProgramPath() : std::string()});
}

}  // namespace integration
