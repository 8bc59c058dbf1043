#pragma once
// Getting "OstvaneDemo.umod" into the game the player chose. The game's own
// installer finds the game by itself (its product's registry key, in the
// 32-bit view only); where that is the chosen game, the package is handed on
// as always. Anywhere else it is installed here (install.h).
#include <string>

#include "gamefolder/game_location.h"
#include "integration/installed/install_form.h"
#include "integration/package/game_lock.h"
#include "integration/package/game_root.h"
#include "integration/package/ini_store.h"
#include "integration/package/install.h"
#include "integration/package/plan.h"
#include "integration/package/recovery.h"
#include "platform/file_system.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/shell.h"

namespace integration {

// Whether version `a` is older than `b`: both numbers (the game's versions
// are), else never.
bool OlderVersion(const std::string& a, const std::string& b);

// The folder the game's own installer would install `plan` into; empty when
// no registered folder qualifies (it then offers a default of its own).
std::string InstallerGameFolder(platform::Registry& registry, platform::FileSystem& fs,
                                const PackagePlan& plan, platform::Log& log);
bool SameFolder(const std::string& a, const std::string& b);

// The game's installer refuses to work while the game runs; so does this.

// The whole last step: the package beside the program, checked, then handed
// on or installed into the chosen game.
enum class DeliveryOutcome {
  Opened,        // the shell opened it
  SetupStarted,  // the game's Setup.exe was started with it
  Installed,     // installed here into the chosen game
  Missing,       // not beside the program
  Damaged,       // refused by the check
  GameRunning,
  Failed,      // opening or installing failed
  Stopped,     // the player stopped the copy
  Busy,        // another program was changing the game, and still was after a while
  GameTooOld,  // the game does not reach a version the package requires
};
struct Delivery {
  DeliveryOutcome outcome;
  std::string message;  // what the player is told; empty for Opened and SetupStarted
  // Installed, but it could not be listed among the installed programs: why.
  std::string notListed = std::string();
  // Installed, but a file kept aside is left over (the next run deletes it).
  std::string leftOver = std::string();
};
// The package checked and the road chosen. `handOn`: the shell's road is
// still to take; `installHere`: the install is still to run; neither: `result`
// is the outcome already (missing, damaged, the game running, stopped).
struct PreparedDelivery {
  bool handOn = false;
  bool installHere = false;
  Delivery result{DeliveryOutcome::Failed, ""};
  OpenedPackage opened;
  gamefolder::GameLocation game;
  // Held from before the recovery until this goes: one change at a time.
  GameLock lock;
  // What an interrupted earlier run left in the game, put right first.
  Recovery recovery;
  // The version the game's record has of the product, when the package's
  // is older: going back is the player's choice.
  std::string newerInstalled;
  // An elevated run: it goes through no link below the game (GameRoot).
  bool elevated = false;
  // Where the uninstaller, its record and the entry go (install_form.h).
  InstallForm form = InstallForm::PerUser;
  // The player's VirtualStore copy of the game, which it may read its ini files from.
  IniStore store;
};

// Reaches into the game only through GameRoot. Takes the game's lock (while another program holds
// it, calls `waiting` and waits a while; still held then, the outcome is Busy), puts right what an
// interrupted earlier run left in the game (a recovery that fails ends it there), then reads and
// checks the package and chooses the road; writes nothing else, shows nothing: it may run off the
// window's thread (reading a large package takes a while). `keepGoing` stops it.
PreparedDelivery ChooseRoad(platform::FileSystem& fs, platform::Registry& registry,
                            platform::Shell& shell, const gamefolder::GameLocation& game,
                            platform::Log& log, const KeepGoing& keepGoing = nullptr,
                            const std::function<void()>& waiting = nullptr, bool elevated = false);
// The shell's road: the package handed on (from the window's thread).
Delivery HandOn(platform::FileSystem& fs, platform::Shell& shell,
                const gamefolder::GameLocation& game, platform::Log& log);
// The install, then the uninstaller, its record and the entry among the
// installed programs (an earlier version this program recorded in that
// game is replaced as one change).
Delivery InstallPrepared(platform::FileSystem& fs, platform::Shell& shell,
                         platform::Registry& registry, const PreparedDelivery& prepared,
                         platform::Log& log, const InstallProgress& progress = nullptr);
// All in one go: the road chosen, the package handed on or installed.
Delivery DeliverPackage(platform::FileSystem& fs, platform::Registry& registry,
                        platform::Shell& shell, const gamefolder::GameLocation& game,
                        platform::Log& log, const InstallProgress& progress = nullptr);

}  // namespace integration
