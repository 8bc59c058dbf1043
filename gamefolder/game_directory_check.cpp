/*
 * Looks for a game in a few system folders around the one the player opened. LocateGame hands each
 * candidate to Probe and goes on to its next step only when the one before found nothing.
 * ProbedPaths lists the same candidates without touching the disk, so the two must build their
 * paths in the same way.
 */
#include "gamefolder/game_directory_check.h"

#include "base/paths.h"

namespace gamefolder {

namespace {

// Lowercase on purpose: the shortcuts and the association carry it as built.
constexpr const char* kSystem = "\\system";

std::optional<GameLocation> Probe(platform::FileSystem& fs, const std::string& candidate,
                                  platform::Log& log) {
  if (!fs.FolderExists(candidate)) return std::nullopt;
  // The tests below use bare names, so this has to come first; a candidate without a game leaves
  // the working folder changed too.
  fs.SetWorkingFolder(candidate);
  GameLocation game;
  game.hasTournamentExe = fs.FileExists("UnrealTournament.exe");
  game.hasUnrealExe = fs.FileExists("Unreal.exe");
  if (!game.hasTournamentExe && !game.hasUnrealExe) {
    log.Write("probe \"" + candidate + "\": no game executable");
    return std::nullopt;
  }
  game.systemDir = candidate;
  // The callers append kSystem to each candidate, so its seven characters can be cut off again:
  // "C:\UT\system" gives "C:\UT".
  game.gameDir = candidate.substr(0, candidate.size() - std::char_traits<char>::length(kSystem));
  log.Write("probe \"" + candidate + "\": found" +
            (game.hasTournamentExe ? " UnrealTournament.exe" : "") +
            (game.hasUnrealExe ? " Unreal.exe" : ""));
  return game;
}

}  // namespace

std::vector<std::string> ProbedPaths(const std::string& folder,
                                     const std::vector<std::string>& selectedEntries) {
  // Each system folder yields three paths, the folder itself and the two programs: with two
  // selected entries that is (1 + 2 + 1) * 3 = 12 paths.
  std::vector<std::string> systemFolders{folder + kSystem};
  for (const std::string& entry : selectedEntries)
    systemFolders.push_back(base::JoinPath(folder, entry) + kSystem);
  systemFolders.push_back(base::TextBeforeLastBackslash(folder) + kSystem);
  std::vector<std::string> paths;
  for (const std::string& system : systemFolders)
    for (const char* name : {"", "\\UnrealTournament.exe", "\\Unreal.exe"})
      paths.push_back(system + name);
  return paths;
}

std::optional<GameLocation> LocateGame(platform::FileSystem& fs, const std::string& folder,
                                       const std::vector<std::string>& selectedEntries,
                                       platform::Log& log) {
  // The folder the player opened.
  std::optional<GameLocation> found = Probe(fs, folder + kSystem, log);

  // The entries the player highlighted: each is probed, a later find wins.
  if (!found) {
    for (const std::string& entry : selectedEntries)
      if (auto game = Probe(fs, base::JoinPath(folder, entry) + kSystem, log)) found = game;
  }

  // The parent of the opened folder, for a player who opened a game subfolder.
  if (!found) found = Probe(fs, base::TextBeforeLastBackslash(folder) + kSystem, log);

  if (found)
    log.Write("game folder \"" + found->gameDir + "\", system folder \"" + found->systemDir + "\"");
  else
    log.Write("no game below \"" + folder + "\"");
  return found;
}

}  // namespace gamefolder
