#pragma once
// Getting "OstvaneDemo.umod" into the game the player chose. The game's own
// installer finds the game by itself (its product's registry key, in the
// 32-bit view only); where that is the chosen game, the package is handed on
// as always. Anywhere else it is installed here, the way the game's installer
// would: whole or not at all, and recorded in the game's System\Manifest.ini
// so that the game's installer can remove it again.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/umod_package.h"
#include "gamefolder/game_location.h"
#include "platform/file_system.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/shell.h"

namespace integration {

// What the package's Manifest.ini asks for, checked and made relative to the
// game's root.
struct PackagePlan {
  struct FileCopy {
    std::string path;  // in the package and below the game's root alike
  };
  struct IniEdit {
    std::string file;  // below the game's root
    std::string section, key, value;
    bool add = false;  // AddIni: one more line; Ini: the key's value
  };
  std::string product;
  std::string version;
  std::string caption;
  std::vector<std::string>
  requires;  // products, as their registry keys name them
  std::vector<FileCopy> files;
  std::vector<std::string> folders;
  std::vector<IniEdit> iniEdits;
  std::vector<std::string> backups;        // recorded, as the game's installer records them
  std::vector<std::string> notCarriedOut;  // lines that reach outside the game's folder
};

struct OpenedPackage {
  std::string path;
  std::unique_ptr<platform::InputFile> file;
  platform::UmodPackage package;
  PackagePlan plan;
  bool crcChecked = false;  // else the install checks it as it copies
};

// The player's words for a refusal, or empty when the package is sound.
// Nothing is written either way. Without `checkCrc` the CRC is left to the
// install, which reads every byte anyway.
std::string OpenPackage(platform::FileSystem& fs, const std::string& path, OpenedPackage& opened,
                        platform::Log& log, bool checkCrc = true);
// The CRC of a package opened without it; the player's words when wrong.
std::string CheckPackageCrc(OpenedPackage& opened, platform::Log& log);

// The folder the game's own installer would install `plan` into; empty when
// no registered folder qualifies (it then offers a default of its own).
std::string InstallerGameFolder(platform::Registry& registry, platform::FileSystem& fs,
                                const PackagePlan& plan, platform::Log& log);
bool SameFolder(const std::string& a, const std::string& b);

// Called as the copy goes on; returning false stops it (and rolls back).
using InstallProgress =
    std::function<bool(std::uint64_t done, std::uint64_t total, const std::string& file)>;

struct InstallResult {
  bool ok = false;
  bool stopped = false;  // the progress callback asked to stop
  bool damaged = false;  // the package's CRC, checked while copying, was wrong
  std::string message;   // on failure: which file and why; nothing was changed
};

// Installs into `gameDir`: new files under temporary names first, then each
// renamed into place, the files they replace kept until the end; any failure
// puts every file back as it was. A package opened without its CRC is read
// once from start to end, the CRC checked on the way and nothing put in
// place unless it is right.
InstallResult InstallPackage(platform::FileSystem& fs, const OpenedPackage& opened,
                             const std::string& gameDir, platform::Log& log,
                             const InstallProgress& progress = nullptr);

// The game's installer refuses to work while the game runs; so does this.
inline constexpr const char* kGameRunningText =
    "Unreal Tournament is running. Close the game, then run this program again: nothing was "
    "installed";

// The whole last step: the package beside the program, checked, then handed
// on or installed into the chosen game.
enum class DeliveryOutcome {
  Opened,        // the shell opened it
  SetupStarted,  // the game's Setup.exe was started with it
  Installed,     // installed here into the chosen game
  Missing,       // not beside the program
  Damaged,       // refused by the check
  GameRunning,
  Failed,   // opening or installing failed
  Stopped,  // the player stopped the copy
};
struct Delivery {
  DeliveryOutcome outcome;
  std::string message;  // what the player is told; empty for Opened and SetupStarted
};
// The package checked and the road chosen. `handOn`: the shell's road is
// still to take; `installHere`: the install is still to run; neither: `result`
// is the outcome already (missing, damaged, the game running).
struct PreparedDelivery {
  bool handOn = false;
  bool installHere = false;
  Delivery result{DeliveryOutcome::Failed, ""};
  OpenedPackage opened;
  gamefolder::GameLocation game;
};
// Reads and writes nothing but the log, shows nothing: it may run off the
// window's thread (reading a large package takes a while).
PreparedDelivery ChooseRoad(platform::FileSystem& fs, platform::Registry& registry,
                            platform::Shell& shell, const gamefolder::GameLocation& game,
                            platform::Log& log);
// The shell's road: the package handed on (from the window's thread).
Delivery HandOn(platform::FileSystem& fs, platform::Shell& shell,
                const gamefolder::GameLocation& game, platform::Log& log);
Delivery InstallPrepared(platform::FileSystem& fs, const PreparedDelivery& prepared,
                         platform::Log& log, const InstallProgress& progress = nullptr);
// All in one go: the road chosen, the package handed on or installed.
Delivery DeliverPackage(platform::FileSystem& fs, platform::Registry& registry,
                        platform::Shell& shell, const gamefolder::GameLocation& game,
                        platform::Log& log, const InstallProgress& progress = nullptr);

// Takes the package back out of `gameDir` by its record in the game's
// System\Manifest.ini: each listed file whose content is still what the
// package beside the program holds is removed (a file changed since stays,
// and is reported), with folders left empty; the record then loses what was
// removed, and the game's own entries stay as they were. Without the package
// to compare with, nothing is removed.
struct PackageRemoval {
  std::vector<std::string> removed, kept, failed;
};
PackageRemoval RemoveInstalledPackage(platform::FileSystem& fs, const std::string& gameDir,
                                      platform::Log& log);

}  // namespace integration
