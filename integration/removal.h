#pragma once
// Taking back what this program writes: both shortcuts, the Start Menu folder
// when it is left empty, and the saved-game association where it is still ours.
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/shell.h"

namespace integration {

struct RemovalReport {
  std::vector<std::string> removed;  // what was taken back
  std::vector<std::string> kept;     // found, but not this program's: left alone
  // Ours, but they start another game, which still holds the mod: left alone.
  std::vector<std::string> keptOtherGame;
  std::vector<std::string> failed;  // ours, but it could not be removed (and why)
};

// Each part (the two shortcuts, the association in the per-user and in the
// machine-wide classes) runs and reports on its own. A shortcut goes only
// when it starts the game with the mod's settings; the association only as
// a whole, when ".usa" names "UTSave" and UTSave's command is ours. Another
// program's values are never touched; keys are deleted only when left empty.
// With `gameDir` (the game's root) given, what starts another game's
// executables stays; empty, no game is known and anything of ours goes.
RemovalReport RemoveWhatWasWritten(platform::Shell& shell, platform::Registry& registry,
                                   platform::FileSystem& fs, const std::string& gameDir,
                                   platform::Log& log);

// Whether a value is the one this program writes under that key.
bool IsOurAssociationValue(const std::string& key, const std::string& value);
// Whether a shortcut starts a game's executable in its System folder with
// the mod's settings, as the ones this program writes do.
bool IsOurShortcut(const platform::Shortcut& link);
// Whether `program` lies in the System folder of the game at `gameDir`,
// as Windows compares paths.
bool StartsGameIn(const std::string& program, const std::string& gameDir);

}  // namespace integration
