#pragma once
// After the package went into a game: this program's uninstaller copied into
// the user's programs folder, its record of what it wrote, and the game's
// entry among the installed programs.
#include <string>

#include "integration/installed/installed_record.h"
#include "integration/package/install.h"
#include "platform/file_system.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/shell.h"

namespace integration {

// Empty when done; else what failed, in the player's words (also logged).
// The package stays installed either way.
std::string RegisterInstall(platform::FileSystem& fs, platform::Shell& shell,
                            platform::Registry& registry, const std::string& gameDir,
                            const PackagePlan& plan, const InstallResult& installed,
                            platform::Log& log);

// What this program recorded of the game, if anything.
std::optional<InstalledGame> RecordedGame(platform::FileSystem& fs, platform::Shell& shell,
                                          const std::string& gameDir);

// Copies a file whole; false with the system's words.
bool CopyWholeFile(platform::FileSystem& fs, const std::string& from, const std::string& to,
                   std::string& why);

// Makes the folder and those above it; false when one cannot be made.
bool MakeFolders(platform::FileSystem& fs, const std::string& folder);

// Today as yyyymmdd, in local time.
std::string TodayAsNumber();

}  // namespace integration
