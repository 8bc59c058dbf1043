#pragma once
// Which form an install takes, from the game's folder: a game the player may
// change is the player's own (per user: HKCU, the user's programs folder); a
// game only administrators may change (under Program Files) is the machine's,
// and its change, uninstaller, record and entry are written elevated.
#include <string>

#include "platform/file_system.h"
#include "platform/log.h"
#include "platform/privileges.h"

namespace integration {

enum class InstallForm { PerUser, MachineWide };

struct InstallMode {
  InstallForm form = InstallForm::PerUser;
  // The change needs an elevated run, and this one is not.
  bool needsElevation = false;
};

// Decided from the game's root and its System folder, never by writing
// there. When a folder's rights cannot be told, an unelevated run tries as
// the player (the install's own failure says why), an elevated one takes
// the machine's form: nothing per user is then written elevated.
InstallMode DecideInstallMode(platform::Privileges& privileges, platform::FileSystem& fs,
                              const std::string& gameDir, platform::Log& log);

}  // namespace integration
