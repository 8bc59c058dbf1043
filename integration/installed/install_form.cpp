/*
 * Asks whether the player may change the game's folder and its System folder, and derives the
 * install form from the answers. One refusal is enough for machine-wide, and only an unelevated
 * run then needs elevation.
 */
#include "integration/installed/install_form.h"

#include "base/paths.h"
#include "platform/errors.h"

namespace integration {

InstallMode DecideInstallMode(platform::Privileges& privileges, platform::FileSystem& fs,
                              const std::string& gameDir, platform::Log& log) {
  // Stays true when the question fails: unknown elevation counts as elevated, so no consent is
  // asked for.
  bool elevated = true;
  try {
    elevated = privileges.Elevated();
  } catch (const platform::Error& e) {
    log.Write(std::string("elevation unknown: ") + e.what());
  }
  bool playerMay = true;
  for (const std::string& folder : {gameDir, base::JoinPath(gameDir, "System")}) {
    // A missing System folder is skipped; the game's root is asked about in any case.
    if (folder != gameDir && !fs.FolderExists(folder)) continue;
    try {
      if (!privileges.PlayerMayChange(folder)) {
        log.Write("\"" + folder + "\": only an administrator may change it");
        playerMay = false;
      }
    } catch (const platform::Error& e) {
      log.Write("\"" + folder + "\": its rights cannot be told (" + e.what() + ")");
      if (elevated) playerMay = false;
    }
    if (!playerMay) break;
  }
  InstallMode mode;
  mode.form = playerMay ? InstallForm::PerUser : InstallForm::MachineWide;
  mode.needsElevation = !playerMay && !elevated;
  log.Write(std::string("install form: ") + (playerMay ? "per user" : "machine-wide") +
            (mode.needsElevation ? ", needs an administrator's consent" : ""));
  return mode;
}

}  // namespace integration
