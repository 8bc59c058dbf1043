/*
 * Decides how a package gets into a game, then carries that out. ChooseRoad locks the game,
 * repairs interrupted work, opens and checks the package, and ends with a final result, with
 * handOn for the game's own installer, or with installHere. DeliverPackage follows that answer
 * with HandOn or InstallPrepared, the latter installing the files and then registering them. Lock,
 * recovery and opened package travel together in PreparedDelivery, so it has to outlive the
 * install.
 */
#include "integration/package/delivery.h"
#include "base/texts.h"

#include "base/ini_document.h"
#include "base/paths.h"
#include "base/text_encoding.h"
#include "integration/installed/registration.h"
#include "integration/package/requirements.h"
#include "integration/package_launch.h"
#include "platform/errors.h"

namespace integration {

namespace {
constexpr const char* kGameKeys = "Software\\Unreal Technology\\Installed Apps\\";
}  // namespace

// Compares as numbers, so 900 is older than 1000, which a text comparison would turn round. If
// either side is not a plain number, as "4.36" or an empty text, the answer is false.
bool OlderVersion(const std::string& a, const std::string& b) {
  auto number = [](const std::string& text) {
    // Nine digits at most, since 999999999 still fits the 32-bit long of Windows.
    if (text.empty() || text.size() > 9) return -1L;
    long n = 0;
    for (char c : text) {
      if (c < '0' || c > '9') return -1L;
      n = n * 10 + (c - '0');
    }
    return n;
  };
  long x = number(a), y = number(b);
  return x >= 0 && y >= 0 && x < y;
}

// Both paths are made absolute first, so different spellings of one folder can match. A path that
// cannot be made absolute matches nothing, not even itself.
bool SameFolder(const std::string& a, const std::string& b) {
  std::string x = base::AbsolutePath(a, "C:\\"), y = base::AbsolutePath(b, "C:\\");
  return !x.empty() && base::IniNameEqual(x, y);
}

// Tries the package's own product first, then those it requires, in their order. The first whose
// folder holds a System\Manifest.ini with content wins; empty when none does.
std::string InstallerGameFolder(platform::Registry& registry, platform::FileSystem& fs,
                                const PackagePlan& plan, platform::Log& log) {
  std::vector<std::string> products{plan.product};
  products.insert(products.end(), plan.requires.begin(), plan.requires.end());
  for (const std::string& product : products) {
    std::string folder;
    try {
      // Reads the 32-bit view, where 64-bit Windows keeps the machine-wide software keys of 32-bit
      // programs.
      auto key = registry.Open(platform::RootKey::LocalMachine, kGameKeys + product,
                               platform::KeyAccess::Read, platform::RegistryView::Wow32);
      if (key) folder = key->ReadString("Folder").value_or("");
    } catch (const platform::RegistryError&) {
      folder.clear();  // unreadable or not a string: the game's installer cannot use it either
    }
    if (folder.empty()) continue;
    std::string manifest = base::JoinPath(folder, "System\\Manifest.ini"), why;
    auto file = fs.OpenForReading(manifest, why);
    bool qualifies = file && file->Size() > 0;
    log.Write("the game's installer would look at \"" + folder + "\" (" + product +
              "): " + (qualifies ? "it qualifies" : "no System\\Manifest.ini with content"));
    if (qualifies) return folder;
  }
  return std::string();
}

// The order counts: the lock comes before recovery, recovery before anything reads the game's
// files, and the package is judged before a road is chosen. When neither handOn nor installHere is
// set, `result` tells why it ended.
PreparedDelivery ChooseRoad(platform::FileSystem& fs, platform::Registry& registry,
                            platform::Shell& shell, const gamefolder::GameLocation& game,
                            platform::Log& log, const KeepGoing& keepGoing,
                            const std::function<void()>& waiting, bool elevated) {
  PreparedDelivery prepared;
  prepared.game = game;
  prepared.elevated = elevated;
  platform::Root root = GameRoot(fs, log, game.gameDir, elevated);
  // Moves `prepared` out, so each call must be returned at once; nothing may use `prepared` after
  // it.
  auto done = [&](DeliveryOutcome outcome, std::string message) {
    prepared.result = {outcome, std::move(message)};
    return std::move(prepared);
  };
  prepared.lock = LockGame(root, game.gameDir, log, waiting, keepGoing);
  // Asked before the refusal is looked at, so that a stop while waiting for the lock is reported
  // as Stopped and not as Busy.
  if (keepGoing && !keepGoing()) return done(DeliveryOutcome::Stopped, "");
  if (!prepared.lock.refusal.empty())
    return done(prepared.lock.busy ? DeliveryOutcome::Busy : DeliveryOutcome::Failed,
                prepared.lock.refusal);
  // Before anything else, and before the game's own installer works there.
  prepared.recovery = RecoverInterruptedWork(root, game.gameDir, log);
  if (prepared.recovery.outcome == Recovery::Outcome::Failed)
    return done(DeliveryOutcome::Failed, prepared.recovery.message);
  // And the copy of the game's files in the player's VirtualStore, which
  // the install changes in a journaled change of its own.
  prepared.store = FindIniStore(root, shell, game, elevated, log);
  Recovery store = RecoverStore(fs, prepared.store, log);
  if (store.outcome == Recovery::Outcome::Failed)
    return done(DeliveryOutcome::Failed, store.message);
  // The game folder's own recovery is the one passed on; the store's takes its place only when
  // there was nothing to recover in the game.
  if (prepared.recovery.outcome == Recovery::Outcome::Nothing) prepared.recovery = store;
  std::string path = PackagePath(fs, log);
  if (!fs.FileExists(path)) {
    log.Write("package \"" + path + "\": missing");
    return done(DeliveryOutcome::Missing, std::string(base::Text(base::TextId::PackageMissing)));
  }
  std::string refusal = OpenPackage(fs, path, prepared.opened, log, false);
  if (!refusal.empty()) return done(DeliveryOutcome::Damaged, refusal);
  {
    // Which version the game has of the product, by its record.
    std::string bytes, why;
    base::DecodedText text;
    const PackagePlan& plan = prepared.opened.plan;
    // An unreadable record is no obstacle: the version just stays unknown and newerInstalled
    // empty.
    if (ReadSmallFile(root, base::JoinPath(game.gameDir, kRecordName), bytes, why) &&
        base::DecodeText(bytes, text, why)) {
      std::string installed = base::IniDocument::Parse(text.text).Value(plan.product, "Version");
      // Only noted for the caller, it does not end the work: with 110 installed and a package of
      // 100, newerInstalled becomes "110".
      if (OlderVersion(plan.version, installed)) {
        log.Write("the game has version " + installed + " of " + plan.product + ", the package " +
                  plan.version);
        prepared.newerInstalled = installed;
      }
    }
  }
  {
    // The game's installer refuses a package the game is too old for.
    const PackagePlan& plan = prepared.opened.plan;
    RequirementCheck check =
        CheckRequirements(plan, ReadGameRecord(root, game.gameDir, &log), game.gameDir, log);
    if (check.refused)
      return done(DeliveryOutcome::GameTooOld,
                  RequirementRefusal(check, plan, game.gameDir, /*english=*/false));
  }

  std::string installerFolder = InstallerGameFolder(registry, fs, prepared.opened.plan, log);
  // A package carried inside the program is no file the game's installer
  // could open: this program installs it itself.
  if (!installerFolder.empty() && SameFolder(installerFolder, game.gameDir) &&
      !IsCarriedPackage(fs, path)) {
    // Another program reads it: every byte is checked first.
    refusal = CheckPackageCrc(prepared.opened, log, keepGoing);
    // Has to come before the general test, which would report a stopped check as a damaged
    // package.
    if (refusal == kCheckStopped) return done(DeliveryOutcome::Stopped, "");
    if (!refusal.empty()) return done(DeliveryOutcome::Damaged, refusal);
    log.Write("the game's installer finds the chosen game: handing the package on");
    // Closes the package before another program is asked to open it.
    prepared.opened.file.reset();
    prepared.handOn = true;
    return prepared;
  }
  log.Write("the game's installer would not find \"" + game.gameDir +
            "\": installing the package here");
  // Tested only on this road, as the hand-on has already returned above.
  if (shell.GameIsRunning()) {
    log.Write("the game is running: nothing installed");
    return done(DeliveryOutcome::GameRunning, std::string(base::Text(base::TextId::GameRunning)));
  }
  prepared.installHere = true;
  return prepared;
}

Delivery HandOn(platform::FileSystem& fs, platform::Shell& shell,
                const gamefolder::GameLocation& game, platform::Log& log) {
  PackageResult handed = HandOnPackage(fs, shell, game, log);
  // There is no default, so a compiler that checks enum switches can point out a new outcome.
  // Whatever is not returned here ends as Failed.
  switch (handed.outcome) {
    case PackageOutcome::Opened:
      return {DeliveryOutcome::Opened, ""};
    case PackageOutcome::SetupStarted:
      return {DeliveryOutcome::SetupStarted, ""};
    case PackageOutcome::Missing:
      return {DeliveryOutcome::Missing, handed.message};
    case PackageOutcome::Failed:
      break;
  }
  return {DeliveryOutcome::Failed, handed.message};
}

Delivery InstallPrepared(platform::FileSystem& fs, platform::Shell& shell,
                         platform::Registry& registry, const PreparedDelivery& prepared,
                         platform::Log& log, const InstallProgress& progress) {
  const std::string& gameDir = prepared.game.gameDir;
  // Read before the install, because RegisterInstall replaces this game's section afterwards.
  std::optional<InstalledGame> previous = RecordedGame(fs, shell, gameDir, prepared.form);
  platform::Root root = GameRoot(fs, log, gameDir, prepared.elevated);
  const IniStore& store = prepared.store;
  // StoreCopy needs a root even when there is no store. The game's folder then fills the place,
  // and InstallPackage gets a null pointer instead of the copy.
  platform::Root storeRoot =
      GameRoot(fs, log, store.folder.empty() ? gameDir : store.folder, prepared.elevated);
  StoreCopy copy{storeRoot, store};
  InstallResult installed =
      InstallPackage(root, prepared.opened, gameDir, log, progress, previous ? &*previous : nullptr,
                     store.folder.empty() ? nullptr : &copy);
  // From here the outcome is Installed, even when registering failed or something was left over;
  // those texts only go along in the Delivery.
  if (installed.ok) {
    Delivery delivery{DeliveryOutcome::Installed, "",
                      RegisterInstall(fs, shell, registry, gameDir, prepared.opened.plan, installed,
                                      prepared.form, prepared.elevated, log)};
    if (!installed.leftOver.empty())
      delivery.leftOver =
          base::Format(base::TextId::LeftOver, {base::Translated(installed.leftOver)});
    // Both remarks may apply, and then a blank line separates them in the one text.
    if (!installed.storeFailed.empty())
      delivery.leftOver += (delivery.leftOver.empty() ? "" : "\r\n\r\n") +
                           base::Format(base::TextId::StoreLinesNotAdded,
                                        {prepared.opened.plan.caption, store.folder,
                                         base::Translated(installed.storeFailed)});
    return delivery;
  }
  // Damage is tested first, so it is reported even if the install also counts as stopped.
  if (installed.damaged) return {DeliveryOutcome::Damaged, installed.message};
  return {installed.stopped ? DeliveryOutcome::Stopped : DeliveryOutcome::Failed,
          installed.message};
}

Delivery DeliverPackage(platform::FileSystem& fs, platform::Registry& registry,
                        platform::Shell& shell, const gamefolder::GameLocation& game,
                        platform::Log& log, const InstallProgress& progress) {
  // `prepared` lives until this function returns, and with it the lock object and the opened
  // package that InstallPrepared works from.
  PreparedDelivery prepared = ChooseRoad(fs, registry, shell, game, log);
  if (prepared.handOn) return HandOn(fs, shell, game, log);
  if (!prepared.installHere) return prepared.result;
  return InstallPrepared(fs, shell, registry, prepared, log, progress);
}

}  // namespace integration
