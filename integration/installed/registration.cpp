/*
 * Keeps what this program leaves outside a game: the uninstaller's copy, the record beside it and
 * the registry entry. RegisterInstall writes them in that order, so an entry appears only once the
 * uninstaller and record behind it are on disk. UnregisterGame goes the other way, entry first,
 * then the game's section, and touches the uninstaller only when no section remains. If the
 * running program is that uninstaller, its deletion falls to a helper copy, which does its work in
 * CleanUpUninstaller, or in an elevated run to the system at restart.
 */
#include "integration/installed/registration.h"

#include <ctime>
#include <vector>

#include "base/case_fold.h"
#include "base/mod_identity.h"
#include "base/paths.h"
#include "base/texts.h"
#include "integration/installed/uninstall_entry.h"
#include "integration/package/delivery.h"
#include "integration/package/journal.h"
#include "platform/errors.h"

namespace integration {

// Climbs until a folder exists or its parent is a drive, then creates on the way back down. With
// only C:\A there, C:\A\B\C first makes B, then C.
bool MakeFolders(platform::FileSystem& fs, const std::string& folder) {
  if (fs.FolderExists(folder)) return true;
  std::string parent = base::TextBeforeLastBackslash(folder);
  if (!parent.empty() && !base::IsDriveRoot(parent + "\\") && !MakeFolders(fs, parent))
    return false;
  return fs.CreateFolder(folder);
}

// tm_year counts from 1900 and tm_mon from 0: 7 March 2024 gives 20240000 + 300 + 7 = 20240307.
std::string TodayAsNumber() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  // By hand: strftime would bring the C library's whole formatter.
  int date = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
  return std::to_string(date);
}

// The bytes go into a temporary file beside `to`, which takes the final name only when complete,
// so a copy cut off halfway never stands under that name.
bool CopyWholeFile(platform::FileSystem& fs, const std::string& from, const std::string& to,
                   std::string& why) {
  auto in = fs.OpenForReading(from, why);
  if (!in) return false;
  std::string temporary = to + kNewSuffix;
  if (fs.FileExists(temporary)) fs.RemoveFile(temporary);
  auto out = fs.CreateNewFile(temporary, why);
  if (!out) return false;
  std::vector<char> chunk(1u << 16);
  bool ok = true;
  // Copies in pieces of 64 KB, the last one shorter: 150000 bytes go as 65536, 65536 and 18928. An
  // empty file skips the loop and still gets flushed and finished.
  for (std::uint64_t at = 0; ok && at < in->Size();) {
    auto n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), in->Size() - at));
    ok = in->ReadAt(at, chunk.data(), n) && out->Write(chunk.data(), n, why);
    if (ok) at += n;
  }
  ok = ok && out->Flush(why) && out->Finish(why);
  // Lets go of the new file before it is renamed or removed below, which Windows may refuse while
  // it is open.
  out.reset();
  // The copy there before may be running: it is only replaced when it can be.
  if (ok && fs.FileExists(to) && !fs.RemoveFile(to)) {
    why = base::English(base::TextId::FileInUse);
    ok = false;
  }
  if (ok && fs.RenameFile(temporary, to, why)) return true;
  fs.RemoveFile(temporary);
  // ReadAt takes no `why`, so a failed read arrives here without a reason.
  if (why.empty()) why = base::English(base::TextId::CannotBeCopied);
  return false;
}

namespace {

// The first of `folder` and the folders above it that is a link; empty when none is.
std::string LinkOnTheWay(platform::FileSystem& fs, std::string folder) {
  // Walks upwards, so the link nearest to the folder is the one named. The drive root itself is
  // not tested.
  while (!folder.empty() && !base::IsDriveRoot(folder + "\\")) {
    if (fs.IsLink(folder)) return folder;
    folder = base::TextBeforeLastBackslash(folder);
  }
  return std::string();
}

}  // namespace

// No programs folder, no section and a section naming another folder all give the same nullopt,
// and InstallPrepared then installs without an earlier record.
std::optional<InstalledGame> RecordedGame(platform::FileSystem& fs, platform::Shell& shell,
                                          const std::string& gameDir, InstallForm form) {
  std::string folder = UninstallerFolder(shell, form);
  if (folder.empty()) return std::nullopt;
  std::optional<InstalledGame> game =
      FindInstalled(ReadInstalled(fs, folder), InstalledKey(gameDir));
  // Found by the folder's key, it must also name that folder: a record
  // another program wrote may name any, and the record is no destination.
  if (game && !SameFolder(game->gameDir, gameDir)) return std::nullopt;
  return game;
}

// A step that fails ends the work and leaves the earlier steps in place: when the record cannot be
// written, the copied uninstaller stays. Installing again goes through all the steps anew.
std::string RegisterInstall(platform::FileSystem& fs, platform::Shell& shell,
                            platform::Registry& registry, const std::string& gameDir,
                            const PackagePlan& plan, const InstallResult& installed,
                            InstallForm form, bool elevated, platform::Log& log) {
  std::string folder = UninstallerFolder(shell, form), why;
  if (folder.empty()) {
    log.Write("no folder for programs of this user: no entry among the installed programs");
    return base::Format(base::TextId::NotListed, {base::Text(base::TextId::NoProgramsFolder)});
  }
  std::string uninstaller = base::JoinPath(folder, kUninstallerName);
  // Holds `why` by reference, so it reports the reason as it stands at the call. The log gets the
  // English words, the caller the translated text.
  auto failed = [&](const std::string& what) {
    log.Write(what + ": FAILED, " + why);
    return base::Format(base::TextId::NotListed,
                        {base::Translated(base::English(base::TextId::ReasonOf, {what, why}))});
  };
  // Must come before MakeFolders and the copy, which would already write through the link.
  if (std::string link = elevated ? LinkOnTheWay(fs, folder) : ""; !link.empty()) {
    why = base::English(base::TextId::ThroughALink, {link});
    return failed(base::English(base::TextId::CopyTo, {uninstaller}));
  }
  // Run from the copy itself (a repair from the list), there is nothing to copy.
  if (!base::EqualNoCase(fs.ProgramPath(), uninstaller)) {
    if (!MakeFolders(fs, folder))
      return failed(base::English(base::TextId::CreateFolder, {folder}));
    if (!CopyWholeFile(fs, fs.ProgramPath(), uninstaller, why))
      return failed(base::English(base::TextId::CopyTo, {uninstaller}));
    log.Write("copy \"" + uninstaller + "\": done");
  }

  // WriteInstalled replaces the whole file, so the other games' sections have to be read and
  // carried along.
  std::vector<InstalledGame> games = ReadInstalled(fs, folder);
  InstalledGame game;
  game.key = InstalledKey(gameDir);
  game.gameDir = gameDir;
  game.product = plan.product;
  game.version = plan.version;
  game.caption = plan.caption;
  game.date = TodayAsNumber();
  game.files = installed.files;
  game.iniLines = installed.iniLines;
  // Installed again: the ini lines an earlier install changed keep what
  // stood there before the first of them. Of the same product, the install
  // itself says which earlier lines are still ours (the others it took
  // back, or the player changed since); another product's stay ours.
  for (auto it = games.begin(); it != games.end();) {
    if (!base::EqualNoCase(it->key, game.key)) {
      ++it;
      continue;
    }
    for (const InstalledIniLine& earlier : it->iniLines) {
      bool again = false;
      // A set line matches by its place alone, an added one by its value too, since one key may
      // have several added lines.
      for (InstalledIniLine& now : game.iniLines)
        if (base::EqualNoCase(now.file, earlier.file) &&
            base::EqualNoCase(now.section, earlier.section) &&
            base::EqualNoCase(now.key, earlier.key) && now.added == earlier.added &&
            now.inStore == earlier.inStore && (!now.added || now.value == earlier.value)) {
          // If a value of 60 was set to 90 by the first install, the second may find 90 there.
          // Taking over the earlier `old` keeps 60 on record.
          if (!now.added) {
            now.hadOld = earlier.hadOld;
            now.old = earlier.old;
          }
          again = true;
        }
      // The loop over game.iniLines has ended here, so push_back may move its elements without
      // leaving a reference dangling.
      if (!again && !base::EqualNoCase(it->product, game.product)) game.iniLines.push_back(earlier);
    }
    // Several sections with this key melt into the one new section, which is pushed after the loop
    // so that it is not erased with them.
    it = games.erase(it);
  }
  games.push_back(game);
  if (!WriteInstalled(fs, folder, games, why))
    return failed(
        base::English(base::TextId::WriteFile, {base::JoinPath(folder, kRecordFileName)}));
  log.Write("write \"" + base::JoinPath(folder, kRecordFileName) + "\": done");
  // The record is already written at this point, so a refused entry still leaves the game known to
  // RecordedGame and UnregisterGame.
  try {
    WriteEntry(registry, game, uninstaller, form, log);
  } catch (const platform::RegistryError& e) {
    why = e.what();
    return failed(base::English(base::TextId::WriteKey, {std::string(kUninstallKeys) + game.key}));
  }
  return std::string();
}

std::string UnregisterGame(platform::FileSystem& fs, platform::Shell& shell,
                           platform::Registry& registry, const std::string& key, InstallForm form,
                           bool elevated, platform::Log& log) {
  std::string folder = UninstallerFolder(shell, form), why;
  // RegisterInstall stops at the same test before writing anything, so there is nothing to take
  // back.
  if (folder.empty()) return std::string();
  if (std::string link = elevated ? LinkOnTheWay(fs, folder) : ""; !link.empty()) {
    log.Write("\"" + folder + "\": left as it is, reached through the link \"" + link + "\"");
    return base::English(base::TextId::ReasonOf,
                         {folder, base::English(base::TextId::ThroughALink, {link})});
  }
  std::vector<InstalledGame> games = ReadInstalled(fs, folder);
  bool known = false;
  for (auto it = games.begin(); it != games.end();)
    if (base::EqualNoCase(it->key, key)) {
      it = games.erase(it);
      known = true;
    } else {
      ++it;
    }
  // So far the section is gone from memory only. If the entry cannot be removed, the record on
  // disk still names the game and removal can be tried again.
  if (!RemoveEntry(registry, key, form, log)) return base::English(base::TextId::EntryNotRemoved);
  if (known && !WriteInstalled(fs, folder, games, why)) {
    log.Write("write \"" + base::JoinPath(folder, kRecordFileName) + "\": FAILED, " + why);
    return base::English(base::TextId::InstalledNotWritten, {why});
  }
  // Other games still need the uninstaller, as their entries start it.
  if (!games.empty()) return std::string();
  std::string uninstaller = base::JoinPath(folder, kUninstallerName);
  if (!fs.FileExists(uninstaller)) return std::string();
  // From here on failures are only logged: entry and section are gone, and a leftover uninstaller
  // does not make the removal fail.
  if (!base::EqualNoCase(fs.ProgramPath(), uninstaller)) {
    bool removed = fs.RemoveFile(uninstaller) && fs.RemoveEmptyFolder(folder);
    log.Write("remove \"" + uninstaller + "\": " + (removed ? "done" : "FAILED"));
    return std::string();
  }
  // The file is queued before its folder, which must be empty when its turn comes.
  if (elevated) {
    // Nothing elevated starts from a folder the player's programs may change.
    bool asked = fs.DeleteAtRestart(uninstaller, why) && fs.DeleteAtRestart(folder, why);
    log.Write("\"" + uninstaller +
              "\": " + (asked ? "deleted by the system at the next restart" : "stays, " + why));
    return std::string();
  }
  // A running program cannot delete its own file: a copy does, once it ends.
  std::string helper = fs.TempFolder() + CleanupName();
  // A helper that cannot be deleted may still be running, so this one takes the second name.
  if (fs.FileExists(helper) && !fs.RemoveFile(helper)) helper = fs.TempFolder() + CleanupName(2);
  if (!CopyWholeFile(fs, uninstaller, helper, why)) {
    log.Write("copy \"" + helper + "\": FAILED, " + why + "; \"" + uninstaller + "\" stays");
    return std::string();
  }
  platform::ShellResult started =
      shell.Run(helper, "/cleanup=\"" + uninstaller + "\"", fs.TempFolder());
  log.Write("start \"" + helper + "\" to remove \"" + uninstaller +
            "\": " + (started.ok() ? "done" : "FAILED"));
  return std::string();
}

bool CleanUpUninstaller(platform::FileSystem& fs, platform::Shell& shell, const std::string& file,
                        const std::function<void()>& wait, platform::Log& log) {
  // Only the player's own: the machine's uninstaller is never left to a copy.
  std::string folder = UninstallerFolder(shell, InstallForm::PerUser);
  // Only the uninstaller this program puts there: a command line is outside input.
  if (folder.empty() || !base::EqualNoCase(file, base::JoinPath(folder, kUninstallerName))) {
    log.Write("cleanup of \"" + file + "\": refused, not the uninstaller");
    return false;
  }
  // Each failed try is followed by one wait, 150 at most: with waits of 100 ms it would give up
  // after 15 seconds.
  for (int tries = 0; fs.FileExists(file) && tries < 150; ++tries)
    if (!fs.RemoveFile(file)) wait();
  // Judged by the file's absence, not by the last RemoveFile, so a file already gone counts as
  // removed.
  bool removed = !fs.FileExists(file);
  if (removed) fs.RemoveEmptyFolder(folder);
  log.Write("remove \"" + file + "\": " + (removed ? "done" : "FAILED, it is still in use"));
  return removed;
}

std::string CleanupName(int which) {
  std::string name = kCleanupName;
  // Puts the number before the four characters of ".exe": 2 turns "InstallOstvane-cleanup.exe"
  // into "InstallOstvane-cleanup-2.exe". The name must have at least four characters, or insert
  // throws.
  if (which > 1) name.insert(name.size() - 4, "-" + std::to_string(which));
  return name;
}

}  // namespace integration
