/*
 * Works out whether the game reads its ini files from the player's VirtualStore copy. FindIniStore
 * fills an IniStore once for the game; ReadFromStore then answers for one file at a time from it,
 * and RecoverStore puts right interrupted work in the same folder. An empty `folder` means there
 * is no store, and both then do nothing.
 */
#include "integration/package/ini_store.h"

#include "base/case_fold.h"
#include "base/ini_document.h"
#include "base/paths.h"
#include "base/pe_manifest.h"
#include "integration/package/game_root.h"

namespace integration {

namespace {

// `folder` is `outer` or below it, as Windows compares names.
bool Inside(const std::string& folder, std::string outer) {
  while (outer.size() > 3 && outer.back() == '\\') outer.pop_back();
  if (outer.empty() || folder.size() < outer.size() ||
      !base::IniNameEqual(folder.substr(0, outer.size()), outer))
    return false;
  // The match must end at a folder's end: "C:\Games" holds "C:\Games\One" but not "C:\GamesOld". A
  // drive's root keeps its backslash, so there the match ends with one already.
  return folder.size() == outer.size() || outer.back() == '\\' || folder[outer.size()] == '\\';
}

}  // namespace

std::string VirtualStoreTop(const std::string& localAppData) {
  return base::JoinPath(localAppData, "VirtualStore");
}

std::string VirtualStoreFolder(const std::string& localAppData, const std::string& gameDir) {
  // Four characters are the least that name a folder on a drive, as in "C:\A". A share begins with
  // two backslashes and fails the colon test.
  if (localAppData.empty() || gameDir.size() < 4 || gameDir[1] != ':' || gameDir[2] != '\\')
    return std::string();
  char drive = gameDir[0];
  if (!((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z'))) return std::string();
  std::string rest = gameDir.substr(3);
  while (!rest.empty() && rest.back() == '\\') rest.pop_back();
  // Without this, a name of nothing but a drive and backslashes would give the VirtualStore folder
  // itself as the game's copy.
  if (rest.empty()) return std::string();
  return base::JoinPath(VirtualStoreTop(localAppData), rest);
}

bool Virtualized(platform::FileSystem& fs, const std::string& program, const std::string& gameDir,
                 const std::vector<std::string>& virtualizedFolders, platform::Log& log) {
  bool inside = false;
  for (const std::string& folder : virtualizedFolders) inside |= Inside(gameDir, folder);
  // The folder is asked first, so a game outside the virtualized folders never has its program
  // opened.
  if (!inside) {
    log.Write("\"" + gameDir + "\" is in no folder Windows virtualizes");
    return false;
  }
  std::string why;
  auto file = fs.OpenForReading(program, why);
  if (!file) {
    log.Write("\"" + program + "\" cannot be read (" + why +
              "): its ini files are taken as the game folder's");
    return false;
  }
  base::ProgramManifest read = base::ReadProgramManifest(*file);
  if (!read.readable) {
    log.Write("\"" + program + "\" is no program Windows would run (" + read.fault +
              "): its ini files are taken as the game folder's");
    return false;
  }
  if (read.is64) {
    log.Write("\"" + program + "\" is a 64-bit program: Windows does not virtualize it");
    return false;
  }
  // A manifest alone does not rule virtualization out; only one that requests an execution level
  // does.
  if (read.hasManifest && base::RequestsExecutionLevel(read.manifest)) {
    log.Write("\"" + program + "\" asks for an execution level: Windows does not virtualize it");
    return false;
  }
  log.Write("\"" + program + "\" has " +
            (read.hasManifest ? "no execution level in its manifest" : "no manifest") +
            ": Windows virtualizes it in \"" + gameDir + "\"");
  return true;
}

IniStore FindIniStore(platform::FileSystem& fs, platform::Shell& shell,
                      const gamefolder::GameLocation& game, bool elevated, platform::Log& log) {
  IniStore store;
  store.elevated = elevated;
  const std::string local = shell.LocalAppDataFolder();
  store.folder = VirtualStoreFolder(local, game.gameDir);
  // `virtualized` stays false here, and the program is not read.
  if (store.folder.empty()) return store;
  store.top = VirtualStoreTop(local);
  store.virtualized =
      Virtualized(fs, game.Executable(), game.gameDir, shell.VirtualizedFolders(), log);
  return store;
}

bool ReadFromStore(platform::FileSystem& fs, const IniStore& store, const std::string& file,
                   platform::Log& log) {
  // False sends the caller to the game folder's file, so each doubt below ends that way.
  if (!store.virtualized || store.folder.empty()) return false;
  const std::string copy = base::JoinPath(store.folder, file);
  if (!fs.FileExists(copy)) {
    log.Write("no copy of \"" + file + "\" in \"" + store.folder +
              "\": the game reads its folder's");
    return false;
  }
  if (store.elevated) {
    // The player's own folder: a link planted on the way would take an
    // elevated run anywhere. Every folder from the VirtualStore down.
    for (std::string path = copy; path.size() >= store.top.size();
         path = base::TextBeforeLastBackslash(path)) {
      // The walk tests the file, each folder above it and VirtualStore itself, then ends, as the
      // next parent's path is shorter than `top`.
      if (fs.IsLink(path)) {
        log.Write("\"" + path + "\" is a link: an elevated run does not follow it; \"" + file +
                  "\" is edited in the game's folder");
        return false;
      }
      if (path.find('\\') == std::string::npos) break;
    }
  }
  log.Write("the game reads \"" + file + "\" from \"" + copy + "\": its lines go there");
  return true;
}

Recovery RecoverStore(platform::FileSystem& fs, const IniStore& store, platform::Log& log) {
  // `virtualized` is not asked: an interrupted change may have left its journal here even if the
  // game no longer reads this copy.
  if (store.folder.empty() || !fs.FolderExists(store.folder)) return Recovery{};
  platform::Root root = GameRoot(fs, log, store.folder, store.elevated);
  return RecoverInterruptedWork(root, store.folder, log);
}

}  // namespace integration
