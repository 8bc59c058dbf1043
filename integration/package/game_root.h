#pragma once
// The one way into a game's folder for the install, the recovery and the
// removal (platform/root.h): only names below it, and for an elevated run no
// link below it; outside it, an elevated run reads only the package beside
// the program.
#include <string>

#include "platform/file_system.h"
#include "platform/log.h"
#include "platform/privileges.h"
#include "platform/root.h"

namespace integration {

// Whether this run is elevated, for GameRoot; when that cannot be told, it
// is taken as elevated: the stricter root.
bool ElevatedRun(platform::Privileges& privileges, platform::Log& log);

platform::Root GameRoot(platform::FileSystem& fs, platform::Log& log, const std::string& gameDir,
                        bool elevated);

}  // namespace integration
