#include "integration/package_launch.h"

namespace integration {

namespace {
constexpr const char* kPackage = "OstvaneDemo.umod";
constexpr const char* kNoHandler =
    "Cant open OstvaneDemo.umod: no program is registered to open it";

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
                            const std::string& systemDir, platform::Log& log) {
  std::string programFolder = fs.ProgramFolder();
  fs.SetWorkingFolder(programFolder);
  if (!fs.FileExists(kPackage)) {
    log.Write("package \"" + programFolder + kPackage + "\": missing");
    return {PackageOutcome::Missing, "Cant find OstvaneDemo.umod"};
  }
  // The full path beside the program, so no search path can pick another file.
  std::string package = programFolder + kPackage;
  platform::ShellResult opened = shell.OpenDocument(package, programFolder);
  log.Write("shell open \"" + package + "\": " + Outcome(opened));
  if (opened.ok()) return {PackageOutcome::Opened, ""};
  if (opened.status == platform::ShellResult::Status::Failed)
    return {PackageOutcome::Failed,
            std::string("Cant open ") + kPackage + ": " + opened.systemText};

  std::string setup = systemDir + "\\Setup.exe";
  if (systemDir.empty() || !fs.FileExists(setup)) {
    log.Write("no \"" + setup + "\" to install the package with");
    return {PackageOutcome::Failed, kNoHandler};
  }
  platform::ShellResult started = shell.Run(setup, "install \"" + package + "\"", systemDir);
  log.Write("start \"" + setup + "\" install \"" + package + "\": " + Outcome(started));
  if (started.ok()) return {PackageOutcome::SetupStarted, ""};
  return {PackageOutcome::Failed, kNoHandler};
}

}  // namespace integration
