#include "platform/dialogs.h"
#include "platform/paths.h"
#include "wizard/form.h"

namespace wizard {

namespace {
constexpr const char* kLinkName = "\\Ostvane.lnk";
constexpr const char* kExplorerKey = "Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer";
}  // namespace

std::string TForm1::ShortcutTarget() const {
  return SystemDir + (HasTournamentExe ? "\\UnrealTournament.exe" : "\\Unreal.exe");
}

void TForm1::FillShortcut(platform::ShellLink& link) const {
  std::string target = ShortcutTarget();
  link.SetPath(target);
  link.SetWorkingDirectory(platform::FolderPartWithBackslash(target));
  link.SetArguments(ShortcutArgs);
}

void TForm1::CreateDesktopShortcut() {
  auto link = services_.shell.CreateLink();
  FillShortcut(*link);
  std::string desktop = services_.shell.DesktopFolder();
  // No file at a guessed path: an unknown desktop is reported like a failed save.
  if (desktop.empty() || !link->Save(desktop + kLinkName))
    platform::ShowMessage(services_.dialogs, "Cant create shortcut on Desktop",
                          platform::BoxKind::Error);
}

void TForm1::CreateStartMenuShortcut() {
  auto link = services_.shell.CreateLink();
  std::string programs;
  {
    auto explorer = services_.registry.OpenOrCreate(platform::RootKey::CurrentUser, kExplorerKey);
    programs = explorer->ReadSubkeyString("Shell Folders", "Programs", "");
  }
  std::string folder = programs + "\\Ostvane";
  if (folder == "\\Ostvane") {
    platform::ShowMessage(services_.dialogs, "Cant create shortcut on Start Menu",
                          platform::BoxKind::Error);
    return;
  }
  FillShortcut(*link);
  services_.fileSystem.CreateFolder(folder);
  if (!link->Save(folder + kLinkName))
    platform::ShowMessage(services_.dialogs, "Cant create shortcut on Start Menu",
                          platform::BoxKind::Error);
}

}  // namespace wizard
