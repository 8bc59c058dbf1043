#pragma once
// After the package went into a game: this program's uninstaller copied into
// the user's programs folder, its record of what it wrote, and the game's
// entry among the installed programs.
#include <functional>
#include <string>

#include "base/mod_identity.h"
#include "integration/installed/installed_record.h"
#include "integration/package/install.h"
#include "platform/file_system.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/shell.h"

namespace integration {

// Empty when done; else what failed, in the player's words (also logged).
// The package stays installed either way. An elevated run writes nothing
// into a folder reached through a link (a standard process may plant one).
std::string RegisterInstall(platform::FileSystem& fs, platform::Shell& shell,
                            platform::Registry& registry, const std::string& gameDir,
                            const PackagePlan& plan, const InstallResult& installed,
                            InstallForm form, bool elevated, platform::Log& log);

// What this program recorded of the game, if anything, in the record of
// that form (an elevated run of the machine-wide form never reads the
// per-user one: a standard process may have written it).
std::optional<InstalledGame> RecordedGame(platform::FileSystem& fs, platform::Shell& shell,
                                          const std::string& gameDir, InstallForm form);

// After the package was taken out of a game: its entry and its part of the
// record go. When no game keeps an entry, the uninstaller goes too: at once
// when another copy of the program runs this, else by a copy of it in the
// temporary folder started with /cleanup, which deletes it once it has
// ended (a running program cannot delete its own file). An elevated run
// starts nothing from the temporary folder, which any of the player's
// programs may change: it leaves its file to the system to delete at the
// next restart. Empty when done.
std::string UnregisterGame(platform::FileSystem& fs, platform::Shell& shell,
                           platform::Registry& registry, const std::string& key, InstallForm form,
                           bool elevated, platform::Log& log);
// The temporary copy's own work: waits for the uninstaller at `file` to
// end, then deletes it and its folder when left empty. Refuses any other
// file. `wait` sleeps a moment between tries.
bool CleanUpUninstaller(platform::FileSystem& fs, platform::Shell& shell, const std::string& file,
                        const std::function<void()>& wait, platform::Log& log);
// "InstallOstvane-cleanup.exe", and the second name when that one is still there:
// each mod's own, so that two never delete each other's helper.
inline const std::string& kCleanupName = base::Mod().cleanupName;
std::string CleanupName(int which = 1);

// Copies a file whole; false with the system's words.
bool CopyWholeFile(platform::FileSystem& fs, const std::string& from, const std::string& to,
                   std::string& why);

// Makes the folder and those above it; false when one cannot be made.
bool MakeFolders(platform::FileSystem& fs, const std::string& folder);

// Today as yyyymmdd, in local time.
std::string TodayAsNumber();

}  // namespace integration
