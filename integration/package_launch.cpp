/*
 * Passes one package file to whatever can install it and returns an outcome plus, on failure,
 * words for the player. The package has to lie in the program's own folder. The shell is tried
 * first; only when it knows no program for the file is Setup.exe in the game's system folder
 * started instead. Both attempts are logged before their result becomes an outcome.
 */
#include "integration/package_launch.h"
#include "base/mod_identity.h"
#include "base/texts.h"

namespace integration {

namespace {
// Bound during static initialisation, so base::Mod() must be usable that early.
const std::string& kPackage = base::Mod().package;

std::string Outcome(const platform::ShellResult& result) {
  switch (result.status) {
    case platform::ShellResult::Status::Done:
      return "done";
    case platform::ShellResult::Status::NoAssociation:
      return "no program is registered for it";
    case platform::ShellResult::Status::Failed:
      break;
  }
  return "failed, " + result.systemText;
}
}  // namespace

PackageResult HandOnPackage(platform::FileSystem& fs, platform::Shell& shell,
                            const gamefolder::GameLocation& game, platform::Log& log) {
  std::string programFolder = fs.ProgramFolder();
  // The full path beside the program, so no search path can pick another file.
  std::string package = programFolder + kPackage;
  if (!fs.FileExists(package)) {
    log.Write("package \"" + package + "\": missing");
    return {PackageOutcome::Missing, std::string(base::Text(base::TextId::PackageMissing))};
  }
  platform::ShellResult opened = shell.OpenDocument(package, programFolder);
  log.Write("shell open \"" + package + "\": " + Outcome(opened));
  if (opened.ok()) return {PackageOutcome::Opened, ""};
  // Failed ends here with the system's reason; NoAssociation alone goes on to Setup.exe.
  if (opened.status == platform::ShellResult::Status::Failed)
    return {PackageOutcome::Failed,
            base::Format(base::TextId::PackageNotOpened, {kPackage, opened.systemText})};

  const std::string& systemDir = game.systemDir;
  std::string setup = systemDir + "\\Setup.exe";
  // An empty systemDir would make the path "\Setup.exe", in the root of the current drive, so it
  // is ruled out before the file is looked for.
  if (systemDir.empty() || !fs.FileExists(setup)) {
    log.Write("no \"" + setup + "\" to install the package with");
    return {PackageOutcome::Failed, std::string(base::Text(base::TextId::NoProgramForPackage))};
  }
  // The inner quotes keep a package path with blanks in it one argument.
  platform::ShellResult started = shell.Run(setup, "install \"" + package + "\"", systemDir);
  log.Write("start \"" + setup + "\" install \"" + package + "\": " + Outcome(started));
  if (started.ok()) return {PackageOutcome::SetupStarted, ""};
  return {PackageOutcome::Failed, std::string(base::Text(base::TextId::NoProgramForPackage))};
}

}  // namespace integration
