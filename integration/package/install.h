#pragma once
// The package installed here into the chosen game, as the game's own
// installer would install it: its files, folders and ini lines, and its
// record in the game's System\Manifest.ini.
#include <cstdint>
#include <functional>
#include <string>

#include "integration/installed/installed_record.h"
#include "integration/package/ini_store.h"
#include "integration/package/plan.h"

namespace integration {

// Called as the copy goes on; returning false stops it (and rolls back).
// Called once more, with done == total and no file, at the point of no return.
using InstallProgress =
    std::function<bool(std::uint64_t done, std::uint64_t total, const std::string& file)>;

struct InstallResult {
  bool ok = false;
  bool stopped = false;  // the progress callback asked to stop
  bool damaged = false;  // the package's CRC, checked while copying, was wrong
  std::string message;   // on failure: which file and why, and whether anything changed
  // Installed: each new file as it went in, and the ini lines changed.
  std::vector<InstalledFile> files;
  std::vector<InstalledIniLine> iniLines;
  // Installed, but a file kept aside could not be deleted: which and why
  // (the next run deletes it).
  std::string leftOver;
  // Installed, but the lines for the player's VirtualStore copy could not be
  // put there (that copy is as before): the file and why.
  std::string storeFailed;
};

// The player's VirtualStore copy of the game's folder, reached through a
// root of its own: the ini files the game reads from there are edited there.
struct StoreCopy {
  platform::FileSystem& fs;
  const IniStore& store;
};

// Installs into `gameDir` as one journaled change (transaction.h): killed at
// any moment, the next run finds the game exactly as before or after. Files
// the game or the player have (its ini files, its record) are read and
// written in their own encoding. A package opened without its CRC is read
// once from start to end, the CRC checked on the way and nothing put in
// place unless it is right.
//
// `previous`: what this program recorded of an earlier version of the same
// product in that game. Its files the new version no longer ships go in the
// same change, where they are still as installed and no other product counts
// them; its ini lines the new version no longer asks for are taken back;
// the game's record then describes the new version only.
//
// `store`: an ini file the game reads from the player's VirtualStore copy
// is edited there, as a journaled change of that folder of its own, made
// after the game's (a run killed between the two finds the game's change
// whole and the copy as before; installing again adds its lines).
InstallResult InstallPackage(platform::FileSystem& fs, const OpenedPackage& opened,
                             const std::string& gameDir, platform::Log& log,
                             const InstallProgress& progress = nullptr,
                             const InstalledGame* previous = nullptr,
                             const StoreCopy* store = nullptr);

}  // namespace integration
