#include "integration/shortcuts.h"

#include "base/paths.h"

namespace integration {

const char* const kShortcutFileName = "\\Ostvane.lnk";
const char* const kShortcutArguments = "INI=Kallomere.ini";

namespace {

// "MicroSoft" as the program has always written it; the registry ignores case.
constexpr const char* kExplorerKey = "Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer";

void Fill(platform::ShellLink& link, const Shortcut& shortcut) {
  link.SetPath(shortcut.target);
  link.SetWorkingDirectory(shortcut.workingFolder);
  link.SetArguments(shortcut.arguments);
}

ShortcutResult Save(platform::ShellLink& link, const std::string& file, platform::Log& log) {
  bool saved = link.Save(file);
  log.Write("write shortcut \"" + file + "\": " + (saved ? "done" : "failed"));
  return saved ? ShortcutResult::Saved : ShortcutResult::NotSaved;
}

}  // namespace

Shortcut GameShortcut(const gamefolder::GameLocation& game, const std::string& arguments) {
  std::string target = game.Executable();
  return {target, platform::FolderPartWithBackslash(target), arguments};
}

std::string DesktopShortcutFile(platform::Shell& shell) {
  std::string desktop = shell.DesktopFolder();
  return desktop.empty() ? desktop : desktop + kShortcutFileName;
}

std::string StartMenuFolder(platform::Registry& registry) {
  std::string programs;
  {
    // Opened with full access, which also creates the key.
    auto explorer = registry.OpenOrCreate(platform::RootKey::CurrentUser, kExplorerKey);
    programs = explorer->ReadSubkeyString("Shell Folders", "Programs", "");
  }
  std::string folder = programs + "\\Ostvane";
  // An empty setting would put the folder at the root of the working drive.
  return folder == "\\Ostvane" ? std::string() : folder;
}

ShortcutResult CreateDesktopShortcut(platform::Shell& shell, const Shortcut& shortcut,
                                     platform::Log& log) {
  auto link = shell.CreateLink();
  Fill(*link, shortcut);
  std::string file = DesktopShortcutFile(shell);
  // No file at a guessed path: an unknown desktop is reported like a failed save.
  if (file.empty()) {
    log.Write("desktop folder unknown: no desktop shortcut");
    return ShortcutResult::NotSaved;
  }
  return Save(*link, file, log);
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
  Fill(*link, shortcut);
  bool made = fs.CreateFolder(folder);
  log.Write("create folder \"" + folder + "\": " + (made ? "there" : "failed"));
  return Save(*link, folder + kShortcutFileName, log);
}

}  // namespace integration
