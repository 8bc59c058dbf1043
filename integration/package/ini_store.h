#pragma once
// Which copy of its ini files the game reads. Windows virtualizes an old
// program (32-bit, no execution level in its manifest, as the 436 build)
// that writes into Program Files: its writes land in the player's
// %LOCALAPPDATA%\VirtualStore\<the folder without its drive>, and from then
// on it reads that copy instead of the game folder's. The package's ini
// lines go where the game reads them.
#include <string>
#include <vector>

#include "gamefolder/game_location.h"
#include "integration/package/recovery.h"
#include "platform/file_system.h"
#include "platform/log.h"
#include "platform/shell.h"

namespace integration {

struct IniStore {
  // The player's copy of the game's folder; empty when the system names no
  // such folder or the game is on no drive (a share is not virtualized).
  std::string folder;
  std::string top;  // <local app data>\VirtualStore
  // Windows virtualizes the game: where the copy has a file, the game reads it.
  bool virtualized = false;
  // The run is elevated: no link on the way there is followed.
  bool elevated = false;
};

std::string VirtualStoreTop(const std::string& localAppData);
// <localAppData>\VirtualStore\<gameDir without its drive>; empty when not a drive's folder.
std::string VirtualStoreFolder(const std::string& localAppData, const std::string& gameDir);

// Whether Windows virtualizes a program with this manifest in `gameDir`:
// `gameDir` is inside one of `virtualizedFolders`, and the program is 32-bit
// without an execution level. A program that cannot be read is taken as not
// virtualized (the game folder's files are then edited, as ever), and logged.
bool Virtualized(platform::FileSystem& fs, const std::string& program, const std::string& gameDir,
                 const std::vector<std::string>& virtualizedFolders, platform::Log& log);

// The store for the game; reads the game's program (off the window's thread).
IniStore FindIniStore(platform::FileSystem& fs, platform::Shell& shell,
                      const gamefolder::GameLocation& game, bool elevated, platform::Log& log);

// Whether the game reads `file` (below its root) from the store: virtualized,
// and the copy has the file. An elevated run does not go through a link in
// the store's path (the player's own folder), and says so.
bool ReadFromStore(platform::FileSystem& fs, const IniStore& store, const std::string& file,
                   platform::Log& log);

// Puts right what a run killed while changing the store left there (its
// own journal), as for the game's folder; Nothing when there is no store.
Recovery RecoverStore(platform::FileSystem& fs, const IniStore& store, platform::Log& log);

}  // namespace integration
