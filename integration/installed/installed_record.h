#pragma once
// This program's own record of what it installed into each game: kept with
// its uninstaller in the user's programs folder, so that removal needs
// neither the download nor the package. One section per game.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "integration/installed/install_form.h"
#include "platform/file_system.h"
#include "platform/log.h"
#include "platform/shell.h"

namespace integration {

struct InstalledFile {
  std::string path;  // below the game's root
  std::uint64_t size = 0;
  std::uint32_t crc = 0;  // as the install journal sums it
};

// An ini line the install changed, and what stood there before.
struct InstalledIniLine {
  std::string file;  // below the game's root
  std::string section, key, value;
  bool added = false;   // a line added (AddIni); else a value set (Ini)
  bool hadOld = false;  // set: the key was there before, with `old`
  std::string old;
  // In the player's VirtualStore copy of the file, which the game reads
  // (ini_store.h), not in the game's folder.
  bool inStore = false;
};
inline constexpr const char* kInStore = "VirtualStore";

struct InstalledGame {
  std::string key;  // the installed-programs entry's key, from the game's folder
  std::string gameDir;
  std::string product, version, caption;
  std::string date;  // yyyymmdd
  std::vector<InstalledFile> files;
  std::vector<InstalledIniLine> iniLines;
  std::uint64_t Bytes() const;
};

// The entry's key for a game: one per game folder, however it is spelled.
std::string InstalledKey(const std::string& gameDir);
// Where the uninstaller and its record live: per user in
// <local app data>\Programs\Ostvane, machine-wide in <Program Files>\Ostvane
// (a folder only administrators may change); empty when the system names no
// such folder.
std::string UninstallerFolder(platform::Shell& shell, InstallForm form);
inline constexpr const char* kUninstallerName = "InstallOstvane.exe";
inline constexpr const char* kRecordFileName = "Installed.ini";

// The record's text and back. Reading is bounded and checked: it is a file
// on the disk like any other.
std::string InstalledText(const std::vector<InstalledGame>& games);
std::vector<InstalledGame> ParseInstalled(const std::string& text);

// The whole record, read from `folder`; empty when there is none.
std::vector<InstalledGame> ReadInstalled(platform::FileSystem& fs, const std::string& folder);
// Writes it whole (a file cut off leaves the one before); false with why.
bool WriteInstalled(platform::FileSystem& fs, const std::string& folder,
                    const std::vector<InstalledGame>& games, std::string& why);
// The game's section, by its key.
std::optional<InstalledGame> FindInstalled(const std::vector<InstalledGame>& games,
                                           const std::string& key);

}  // namespace integration
