#pragma once
// The game's entry among the installed programs (Settings > Apps, Programs
// and Features), per user, with the values Windows and the common
// installers write. One entry per game: installing again updates it.
#include <string>
#include <vector>

#include "base/mod_identity.h"
#include "integration/installed/installed_record.h"
#include "platform/log.h"
#include "platform/registry.h"

namespace integration {

inline constexpr const char* kUninstallKeys =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// As the exe's version resource ("The Ostvane team"), or as the mod's description says.
inline const std::string& kPublisher = base::Mod().publisher;

struct EntryValue {
  std::string name;
  std::string text;      // a string value, or
  std::uint32_t number;  // a DWORD, where `isNumber`
  bool isNumber = false;
};

// The entry's values for `game`, removed by the uninstaller at `uninstaller`.
std::vector<EntryValue> EntryValues(const InstalledGame& game, const std::string& uninstaller);
// Writes them under HKCU (HKLM for the machine-wide form); throws
// RegistryError when refused.
void WriteEntry(platform::Registry& registry, const InstalledGame& game,
                const std::string& uninstaller, InstallForm form, platform::Log& log);
// Removes the entry's values and key; false when it could not.
bool RemoveEntry(platform::Registry& registry, const std::string& key, InstallForm form,
                 platform::Log& log);

}  // namespace integration
