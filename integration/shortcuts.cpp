#include "integration/shortcuts.h"

#include "base/mod_identity.h"
#include "base/paths.h"
#include "platform/errors.h"

namespace integration {

std::string ShortcutFileName() { return "\\" + base::Mod().shortName + ".lnk"; }
std::string ShortcutArguments() { return "INI=" + base::Mod().ini; }

namespace {

// "MicroSoft" as the program has always written it; the registry ignores case.
constexpr const char* kExplorerKey = "Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer";

ShortcutResult Save(platform::ShellLink& link, const std::string& file, const Shortcut& shortcut,
                    platform::Log& log) {
  platform::ShellResult saved = link.Save(file, shortcut);
  log.Write("write shortcut \"" + file +
            "\": " + (saved.ok() ? "done" : "failed, " + saved.systemText));
  return saved.ok() ? ShortcutResult::Saved : ShortcutResult::NotSaved;
}

}  // namespace

Shortcut GameShortcut(const gamefolder::GameLocation& game, const std::string& arguments) {
  std::string target = game.Executable();
  return {target, base::FolderPartWithBackslash(target), arguments};
}

std::string DesktopShortcutFile(platform::Shell& shell) {
  std::string desktop = shell.DesktopFolder();
  return desktop.empty() ? desktop : desktop + ShortcutFileName();
}

std::string StartMenuFolder(platform::Registry& registry) {
  std::string programs;
  try {
    // The Explorer key is made when absent. "Shell Folders" is opened with
    // full access: one that grants less counts as not set.
    registry.Create(platform::RootKey::CurrentUser, kExplorerKey);
    auto folders =
        registry.Open(platform::RootKey::CurrentUser, std::string(kExplorerKey) + "\\Shell Folders",
                      platform::KeyAccess::Full);
    if (folders) programs = folders->ReadString("Programs").value_or("");
  } catch (const platform::RegistryError& e) {
    if (e.IsInvalidType()) throw;
    programs.clear();
  }
  // An empty setting would put the folder at the root of the working drive.
  return programs.empty() ? std::string() : programs + "\\" + base::Mod().shortName;
}

ShortcutResult CreateDesktopShortcut(platform::Shell& shell, const Shortcut& shortcut,
                                     platform::Log& log) {
  auto link = shell.CreateLink();
  std::string file = DesktopShortcutFile(shell);
  // No file at a guessed path: an unknown desktop is reported like a failed save.
  if (file.empty()) {
    log.Write("desktop folder unknown: no desktop shortcut");
    return ShortcutResult::NotSaved;
  }
  return Save(*link, file, shortcut, log);
}

ShortcutResult CreateStartMenuShortcut(platform::Shell& shell, platform::Registry& registry,
                                       platform::FileSystem& fs, const Shortcut& shortcut,
                                       platform::Log& log) {
  auto link = shell.CreateLink();
  std::string folder = StartMenuFolder(registry);
  if (folder.empty()) {
    log.Write("read HKCU\\" + std::string(kExplorerKey) +
              "\\Shell Folders Programs: not set, no Start Menu shortcut");
    return ShortcutResult::NoFolder;
  }
  bool made = fs.CreateFolder(folder);
  log.Write("create folder \"" + folder + "\": " + (made ? "there" : "failed"));
  return Save(*link, folder + ShortcutFileName(), shortcut, log);
}

}  // namespace integration
