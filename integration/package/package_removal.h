#pragma once
// Taking the package back out of a game by its record in the game's
// System\Manifest.ini, as one journaled change (transaction.h).
#include <string>
#include <vector>

#include "integration/installed/installed_record.h"
#include "integration/package/ini_store.h"
#include "platform/file_system.h"
#include "platform/log.h"

namespace integration {

struct PackageRemoval {
  std::vector<std::string> removed;
  // Installed by this program but kept: changed since, or nothing to
  // compare them with. The player decides about those.
  std::vector<std::string> keptChanged;
  std::vector<std::string> failed;
  std::string recovered;  // what putting right an interrupted earlier run did
  bool busy = false;      // another program was changing the game: nothing was done
};

// Reaches into the game only through its root (game_root.h); an elevated
// run goes through no link below it. Holds the game's lock throughout (game_lock.h). First puts
// right what an interrupted earlier run left. Then each file the record lists for the product is
// counted down in [RefCounts] (a file another product counts too stays); at zero it is removed when
// its content is still what the package beside the program holds (a file changed since stays, and
// is reported), with folders left empty. The record then loses what was removed; the game's own
// entries stay as they were. Without the package to compare with, nothing is removed.
// `locked`: the caller holds the game's lock already (game_lock.h) and has
// put right what an interrupted run left.
PackageRemoval RemoveInstalledPackage(platform::FileSystem& fs, const std::string& gameDir,
                                      platform::Log& log, bool elevated = false,
                                      bool locked = false);

// The same by this program's own record of the install: no package needed.
// A file is ours while it holds the size and CRC recorded; the ini lines
// the install changed are taken back while they are still as it left them.
// A file of that record the game's record no longer lists (lost with a
// half-deleted game) goes by it too, while no other product counts it.
// It removes from `gameDir`, the folder asked for, and only when the record
// is of that folder: the record is no destination.
// Lines recorded as in the player's VirtualStore copy are taken back from
// `store` (ini_store.h), as a journaled change of that folder after the
// game's; without one they stay, and the run says so.
PackageRemoval RemoveRecordedPackage(platform::FileSystem& fs, const InstalledGame& installed,
                                     const std::string& gameDir, platform::Log& log,
                                     bool elevated = false, bool locked = false,
                                     const IniStore* store = nullptr);

}  // namespace integration
