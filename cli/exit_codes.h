#pragma once
// What the program's exit code tells a script.
namespace cli {

enum ExitCode : int {
  kDone = 0,            // everything asked for was done
  kBadCommandLine = 1,  // an unknown switch, a missing value, an unwritable log
  kGameNotFound = 2,    // no game in the folder given or registered; nothing written
  kNoShortcut = 3,      // neither desktop nor startmenu asked for; nothing written
  kTaskFailed = 4,      // a task (or a removal) could not be carried out
  kCancelled = 5,       // the player answered No
  kDamagedPackage = 6,  // the package failed its check; nothing written
  kGameRunning = 7,     // the package was not installed: the game runs
  kInterrupted = 8,     // an earlier run was cut off and could not be put right; nothing written
  kOlderVersion = 9,    // the package is older than the version in the game; nothing written
  kGameBusy = 10,       // another program was changing the game all the while; nothing written
  kNeedsAdministrator = 11,  // only an administrator may change the game's folder; nothing written
  kGameTooOld = 12,     // the game does not reach the version the package requires; nothing written
};

}  // namespace cli
