#pragma once
// The two "Ostvane.lnk" shortcuts that start the game with the mod's settings.
#include <string>

#include "gamefolder/game_location.h"
#include "platform/file_system.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/shell.h"

namespace integration {

using platform::Shortcut;

Shortcut GameShortcut(const gamefolder::GameLocation& game, const std::string& arguments);

enum class ShortcutResult { Saved, NoFolder, NotSaved };

// Throws OleError when the shell's link object is missing.
ShortcutResult CreateDesktopShortcut(platform::Shell& shell, const Shortcut& shortcut,
                                     platform::Log& log);
// NoFolder: the user's Start Menu program folder is not set.
ShortcutResult CreateStartMenuShortcut(platform::Shell& shell, platform::Registry& registry,
                                       platform::FileSystem& fs, const Shortcut& shortcut,
                                       platform::Log& log);

// Where the shortcuts go; empty when the folder is unknown.
std::string DesktopShortcutFile(platform::Shell& shell);
std::string StartMenuFolder(platform::Registry& registry);
// "\Ostvane.lnk", as the mod's short name names it.
std::string ShortcutFileName();
// What every shortcut passes the game: the mod's own settings file.
// "INI=Kallomere.ini"
std::string ShortcutArguments();

}  // namespace integration
