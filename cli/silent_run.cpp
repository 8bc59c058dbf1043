#include "cli/silent_run.h"
#include "base/case_fold.h"
#include "base/function_ref.h"
#include "base/texts.h"

#include <exception>

#include "base/natural_order.h"
#include "base/paths.h"
#include "cli/exit_codes.h"
#include "gamefolder/game_directory_check.h"
#include "gamefolder/installed_game.h"
#include "integration/installed/registration.h"
#include "integration/package/delivery.h"
#include "integration/package/game_root.h"
#include "integration/package/package_removal.h"
#include "integration/removal.h"
#include "integration/save_game_association.h"
#include "integration/shortcuts.h"
#include "platform/dialogs.h"

namespace cli {

namespace {

// Each task runs on when another failed, so a script gets as much done as can be.
bool Attempt(const char* name, platform::Log& log, base::FunctionRef<bool()> task) {
  try {
    if (task()) return true;
  } catch (const std::exception& e) {
    log.Write(std::string(name) + ": " + e.what());
  }
  log.Write(std::string(name) + ": FAILED");
  return false;
}

std::optional<gamefolder::GameLocation> FindGame(const CommandLine& line, ui::Services& services) {
  platform::Log& log = services.log;
  std::string folder;
  if (line.hasDir) {
    folder = line.dir;
    log.Write("game folder from /dir: \"" + folder + "\"");
  } else {
    try {
      auto copies = gamefolder::FindGameCopies(services.registry, services.fileSystem, log);
      if (copies.empty()) return std::nullopt;
      folder = copies.front().folder;
      if (copies.size() > 1) log.Write("several copies found: the first is taken");
    } catch (const std::exception& e) {
      log.Write(std::string("registry lookup: ") + e.what());
      return std::nullopt;
    }
  }
  try {
    return gamefolder::LocateGame(services.fileSystem, folder, {}, log);
  } catch (const std::exception& e) {
    log.Write("\"" + folder + "\": " + e.what());
    return std::nullopt;
  }
}

// The removal's items, each on its own line in the player's language, and
// under a heading when there are any: one copy of the code for every list.
void AddItems(std::string& text, const std::vector<std::string>& items) {
  for (const std::string& item : items) (text += "\r\n") += base::Translated(item);
}

void AddList(std::string& text, base::TextId heading, const std::vector<std::string>& items) {
  if (items.empty()) return;
  (text += "\r\n\r\n") += base::Text(heading);
  AddItems(text, items);
}

// A game only administrators may change: its part runs elevated (the system
// asks the player), then the player's own shortcuts and association go here.
int RemoveAsAdministrator(const CommandLine& line, ui::Services& services,
                          const std::string& gameDir, bool recorded) {
  using base::TextId;
  platform::Log& log = services.log;
  platform::FileSystem& fs = services.fileSystem;
  if (line.silent) {
    log.Write(base::English(TextId::NeedsAdministrator, {gameDir}));
    log.Write("nothing removed");
    return kNeedsAdministrator;
  }
  int code = kTaskFailed;
  platform::ShellResult started = services.shell.RunElevatedAndWait(
      fs.ProgramPath(), "/remove /silent /forwindow=0 /dir=\"" + gameDir + "\"", fs.ProgramFolder(),
      code);
  log.Write("the game's part, as an administrator: " + (started.ok()
                                                            ? "ended with " + std::to_string(code)
                                                            : "FAILED, " + started.systemText));
  if (!started.ok()) {
    platform::ShowMessage(services.dialogs,
                          base::Format(TextId::ElevationDeclined, {gameDir, started.systemText}),
                          platform::BoxKind::Error);
    return kNeedsAdministrator;
  }
  // Busy or cut off earlier: nothing at all was removed, as in one run.
  if (code == kGameBusy || code == kInterrupted) {
    platform::ShowMessage(services.dialogs,
                          base::Format(TextId::ElevatedPartFailed, {gameDir, std::to_string(code)}),
                          platform::BoxKind::Error);
    return code;
  }
  integration::RemovalReport report =
      integration::RemoveWhatWasWritten(services.shell, services.registry, fs, gameDir, log);
  std::string text =
      std::string(report.removed.empty() && !recorded ? base::Text(TextId::NothingRemoved)
                                                      : base::Text(TextId::RemovedHeading));
  if (recorded && code == kDone) text += "\r\n" + gameDir;
  AddItems(text, report.removed);
  AddList(text, TextId::KeptNotOursHeading, report.kept);
  AddList(text, TextId::KeptOtherGameHeading, report.keptOtherGame);
  AddList(text, TextId::CouldNotRemoveHeading, report.failed);
  if (code != kDone)
    (text += "\r\n\r\n") +=
        base::Format(TextId::ElevatedPartFailed, {gameDir, std::to_string(code)});
  bool ok = code == kDone && report.failed.empty();
  platform::ShowMessage(services.dialogs, text,
                        ok ? platform::BoxKind::Info : platform::BoxKind::Error);
  return ok ? kDone : code != kDone ? code : kTaskFailed;
}

}  // namespace

int RunSilent(const CommandLine& line, ui::Services& services) {
  platform::Log& log = services.log;
  // Started elevated by the wizard for a game only administrators may
  // change: the game's change alone, nothing of the player's own.
  const bool gamePart = !line.forWindow.empty();
  log.Write(gamePart ? "the game's part, for the wizard" : "unattended run");
  const unsigned tasks = gamePart ? unsigned{kPackage} : line.tasks;
  if (!gamePart && !(tasks & (kDesktop | kStartMenu))) {
    log.Write("refused: the game is run through a shortcut, and none was asked for");
    return kNoShortcut;
  }
  auto game = FindGame(line, services);
  if (!game) {
    log.Write("game not found: nothing written");
    return kGameNotFound;
  }
  // The form follows the game's folder, not the token this run began with.
  integration::InstallMode mode;
  if (gamePart) {
    mode.form = integration::InstallForm::MachineWide;
    log.Write("install form: machine-wide, the game's part of the wizard");
  } else {
    mode = integration::DecideInstallMode(services.privileges, services.fileSystem, game->gameDir,
                                          log);
  }
  if ((tasks & kPackage) && mode.needsElevation) {
    log.Write(base::English(base::TextId::NeedsAdministrator, {game->gameDir}));
    log.Write("nothing written");
    return kNeedsAdministrator;
  }
  // The package is read, checked and its road chosen first: a damaged one
  // is refused before anything is written, and it is read once for the check.
  integration::PreparedDelivery package;
  package.form = mode.form;
  if (tasks & kPackage) {
    try {
      // (The lock's wait is in the log: nothing more to show.)
      package = integration::ChooseRoad(services.fileSystem, services.registry, services.shell,
                                        *game, log, nullptr, nullptr,
                                        integration::ElevatedRun(services.privileges, log));
      package.form = mode.form;
      // Every byte checked now, not during the copy: nothing is written yet.
      if (package.installHere) {
        std::string refusal = integration::CheckPackageCrc(package.opened, log);
        if (!refusal.empty()) {
          package.installHere = false;
          package.result = {integration::DeliveryOutcome::Damaged, refusal};
        }
      }
    } catch (const std::exception& e) {
      package.result = {integration::DeliveryOutcome::Failed, e.what()};
    }
    if (!package.recovery.message.empty()) log.Write(package.recovery.message);
    if (package.result.outcome == integration::DeliveryOutcome::Busy) {
      log.Write(package.result.message);
      return kGameBusy;
    }
    if (package.recovery.outcome == integration::Recovery::Outcome::Failed) {
      log.Write("nothing written");
      return kInterrupted;
    }
    if (!package.newerInstalled.empty() && (package.installHere || package.handOn)) {
      log.Write("refused: " + package.opened.plan.product + " " + package.newerInstalled +
                " is in the game, the package holds the older " + package.opened.plan.version +
                "; nothing written");
      return kOlderVersion;
    }
    if (package.result.outcome == integration::DeliveryOutcome::GameTooOld) {
      log.Write(package.result.message);
      log.Write("nothing written");
      return kGameTooOld;
    }
    if (package.result.outcome == integration::DeliveryOutcome::Damaged) {
      log.Write(package.result.message);
      log.Write("package refused: nothing written");
      return kDamagedPackage;
    }
  }
  const integration::Shortcut shortcut =
      integration::GameShortcut(*game, integration::ShortcutArguments());
  using integration::ShortcutResult;
  bool ok = true;
  if (tasks & kDesktop)
    ok &= Attempt("desktop shortcut", log, [&] {
      return integration::CreateDesktopShortcut(services.shell, shortcut, log) ==
             ShortcutResult::Saved;
    });
  if (tasks & kStartMenu)
    ok &= Attempt("Start Menu shortcut", log, [&] {
      return integration::CreateStartMenuShortcut(services.shell, services.registry,
                                                  services.fileSystem, shortcut,
                                                  log) == ShortcutResult::Saved;
    });
  if ((tasks & kSaveGames) && !game->hasTournamentExe)
    log.Write("saved games: passed over, they need UnrealTournament.exe");
  else if (tasks & kSaveGames)
    ok &= Attempt("saved games", log, [&] {
      integration::RegisterSaveGames(services.registry, services.shell, *game, log);
      return true;
    });
  int packageCode = kDone;
  // The wizard that started the game's part shows its progress.
  integration::InstallProgress progress;
  if (gamePart)
    progress = [&services, &line, last = -1](std::uint64_t done, std::uint64_t total,
                                             const std::string&) mutable {
      int percent = total ? static_cast<int>(done * 100 / total) : 100;
      if (percent != last) services.shell.PostProgress(line.forWindow, last = percent);
      return true;
    };
  if (tasks & kPackage)
    ok &= Attempt("package", log, [&] {
      using integration::DeliveryOutcome;
      integration::Delivery delivery = package.result;
      if (package.handOn)
        delivery = integration::HandOn(services.fileSystem, services.shell, *game, log);
      else if (package.installHere)
        delivery = integration::InstallPrepared(services.fileSystem, services.shell,
                                                services.registry, package, log, progress);
      if (!delivery.message.empty()) log.Write(delivery.message);
      for (const std::string* more : {&delivery.notListed, &delivery.leftOver})
        if (!more->empty()) log.Write(*more);
      if (!delivery.notListed.empty() || !delivery.leftOver.empty()) return false;
      if (delivery.outcome == DeliveryOutcome::GameRunning) packageCode = kGameRunning;
      if (delivery.outcome == DeliveryOutcome::Damaged) packageCode = kDamagedPackage;
      return delivery.outcome == DeliveryOutcome::Opened ||
             delivery.outcome == DeliveryOutcome::SetupStarted ||
             delivery.outcome == DeliveryOutcome::Installed;
    });
  log.Write(ok ? "done" : "done, with failures");
  if (packageCode != kDone) return packageCode;
  return ok ? kDone : kTaskFailed;
}

int RunRemoval(const CommandLine& line, ui::Services& services) {
  using base::Text;
  using base::TextId;
  using platform::BoxKind;
  const bool silent = line.silent;
  platform::Log& log = services.log;
  platform::FileSystem& fs = services.fileSystem;
  // The game and what this program recorded of it, read before anything is
  // asked. The record is looked up by the folder named, whether or not the
  // game's programs are still there: a half-deleted or moved game keeps the
  // mod's files, and only the record tells which.
  auto game = FindGame(line, services);
  const bool gamePart = !line.forWindow.empty();
  std::optional<integration::InstalledGame> recorded;
  std::string recordedFor;  // the folder asked for that the record is of
  // The form follows the folder; one that is gone is looked for in both
  // records, the machine's first.
  using integration::InstallForm;
  integration::InstallMode mode;
  auto lookUp = [&](const std::string& folder) {
    std::vector<InstallForm> forms{InstallForm::MachineWide, InstallForm::PerUser};
    if (gamePart) {
      forms = {InstallForm::MachineWide};
    } else if (fs.FolderExists(folder)) {
      mode = integration::DecideInstallMode(services.privileges, fs, folder, log);
      forms = {mode.form};
    }
    for (InstallForm form : forms) {
      recorded = integration::RecordedGame(fs, services.shell, folder, form);
      if (recorded) {
        recordedFor = folder;
        mode.form = form;
        return;
      }
    }
  };
  if (game) {
    lookUp(game->gameDir);
  } else if (line.hasDir) {
    // The game's root, or a folder in it (its System folder, as page 2 accepts).
    lookUp(line.dir);
    std::string parent = base::TextBeforeLastBackslash(line.dir);
    if (!recorded && !parent.empty() && !base::IsDriveRoot(parent + "\\")) lookUp(parent);
  }
  if (!game && recorded)
    log.Write("no game's programs in \"" + recorded->gameDir +
              "\": removal by this program's record of it");
  // The game whose shortcuts and association go; empty when none is known.
  std::string gameDir = game ? game->gameDir : recorded ? recorded->gameDir : std::string();
  if (gameDir.empty() && line.hasDir) {
    gameDir = line.dir;
    std::size_t last = gameDir.find_last_of('\\');
    if (last != std::string::npos && base::EqualNoCase(gameDir.substr(last + 1), "System"))
      gameDir = gameDir.substr(0, last);
  }
  std::string question(Text(TextId::RemovalQuestion));
  if (recorded)
    question = base::Format(TextId::RemovalOfRecordedQuestion,
                            {recorded->caption.empty() ? recorded->product : recorded->caption,
                             recorded->version, recorded->gameDir});
  if (!silent && platform::ShowMessage(services.dialogs, question, BoxKind::Confirm,
                                       platform::BoxButtons::YesNo) != platform::BoxAnswer::Yes) {
    log.Write("removal: the player answered No");
    return kCancelled;
  }
  log.Write("removal");
  if (gamePart) mode.form = InstallForm::MachineWide;
  if (mode.needsElevation && (recorded || game))
    return RemoveAsAdministrator(line, services, gameDir, recorded.has_value());
  const bool elevated = integration::ElevatedRun(services.privileges, log);
  // The game's lock first, held to the end, and an interrupted run put
  // right: while another program changes the game, or when what it left
  // cannot be put right, nothing at all is removed.
  integration::GameLock lock;
  std::string recovered;
  // The player's VirtualStore copy of the game, where the install may have
  // put its ini lines (the record says which).
  integration::IniStore store;
  const std::string local = services.shell.LocalAppDataFolder();
  store.folder = integration::VirtualStoreFolder(local, recorded ? recorded->gameDir : gameDir);
  store.top = integration::VirtualStoreTop(local);
  store.elevated = elevated;
  if (!gameDir.empty() && fs.FolderExists(gameDir)) {
    platform::Root root = integration::GameRoot(fs, log, gameDir, elevated);
    lock = integration::LockGame(root, gameDir, log);
    std::string refusal = lock.refusal;
    bool interrupted = false;
    if (refusal.empty()) {
      integration::Recovery recovery = integration::RecoverInterruptedWork(root, gameDir, log);
      if (recovery.outcome != integration::Recovery::Outcome::Failed) {
        integration::Recovery copy = integration::RecoverStore(fs, store, log);
        if (copy.outcome == integration::Recovery::Outcome::Failed ||
            recovery.outcome == integration::Recovery::Outcome::Nothing)
          recovery = copy;
      }
      interrupted = recovery.outcome == integration::Recovery::Outcome::Failed;
      (interrupted ? refusal : recovered) = recovery.message;
    }
    if (!refusal.empty()) {
      log.Write(refusal);
      log.Write("nothing removed");
      if (!silent) platform::ShowMessage(services.dialogs, refusal, BoxKind::Error);
      return lock.busy ? kGameBusy : interrupted ? kInterrupted : kTaskFailed;
    }
  }
  // Each part catches its own failures. The game's part started elevated
  // leaves the player's own shortcuts and association to the player's run.
  integration::RemovalReport report;
  if (!gamePart)
    report = integration::RemoveWhatWasWritten(services.shell, services.registry, fs, gameDir, log);
  // The package, from the game named or registered: by this program's own
  // record where it has one, else by the package beside the program.
  integration::PackageRemoval package;
  std::string note;  // said first: what became of the game's folder
  if (recorded && !fs.FolderExists(recorded->gameDir)) {
    // Gone with all it held, the folder leaves nothing to remove; a folder
    // out of reach (a drive unplugged, a share away) may still hold it all.
    std::string parent = base::TextBeforeLastBackslash(recorded->gameDir);
    if (!parent.empty() &&
        fs.FolderExists(base::IsDriveRoot(parent + "\\") ? parent + "\\" : parent)) {
      log.Write("\"" + recorded->gameDir + "\" is no longer there: nothing left to remove");
      note = base::Format(TextId::FolderGone, {recorded->gameDir});
    } else {
      log.Write("\"" + recorded->gameDir + "\" cannot be reached: its files stay listed");
      package.failed.push_back(base::English(
          TextId::ReasonOf, {recorded->gameDir, base::English(TextId::NotReachable)}));
    }
  } else if (recorded) {
    package = integration::RemoveRecordedPackage(fs, *recorded, recordedFor, log, elevated,
                                                 lock.held != nullptr, &store);
  } else if (game) {
    package =
        integration::RemoveInstalledPackage(fs, game->gameDir, log, elevated, lock.held != nullptr);
  } else {
    log.Write("no game found: no package to remove");
  }
  report.removed.insert(report.removed.end(), package.removed.begin(), package.removed.end());
  report.failed.insert(report.failed.end(), package.failed.begin(), package.failed.end());
  // The entry among the installed programs goes with what it stood for: while
  // files of ours may be left in the game, it and the record stay.
  bool entryKept = false;
  if (recorded && package.failed.empty()) {
    std::string failure = integration::UnregisterGame(fs, services.shell, services.registry,
                                                      recorded->key, mode.form, elevated, log);
    if (!failure.empty()) report.failed.push_back(failure);
  } else if (recorded) {
    log.Write("keep the entry among the installed programs and the record of \"" +
              recorded->gameDir + "\": files of " + recorded->product + " may be left");
    entryKept = true;
  }
  const auto& changed = package.keptChanged;
  if (!silent) {
    if (package.recovered.empty()) package.recovered = recovered;
    std::string text = package.recovered.empty() ? "" : package.recovered + "\r\n\r\n";
    if (!note.empty()) text += note + "\r\n\r\n";
    text += report.removed.empty() && report.failed.empty() && changed.empty()
                ? Text(TextId::NothingFound)
            : report.removed.empty() ? Text(TextId::NothingRemoved)
                                     : Text(TextId::RemovedHeading);
    AddItems(text, report.removed);
    AddList(text, TextId::KeptChangedHeading, changed);
    AddList(text, TextId::KeptNotOursHeading, report.kept);
    AddList(text, TextId::KeptOtherGameHeading, report.keptOtherGame);
    AddList(text, TextId::CouldNotRemoveHeading, report.failed);
    if (entryKept) (text += "\r\n\r\n") += Text(TextId::EntryKept);
    platform::ShowMessage(services.dialogs, text,
                          report.failed.empty() ? BoxKind::Info : BoxKind::Error);
  }
  if (package.busy) return kGameBusy;
  // Files of ours left in the game are not a finished removal.
  return report.failed.empty() && changed.empty() ? kDone : kTaskFailed;
}

}  // namespace cli
