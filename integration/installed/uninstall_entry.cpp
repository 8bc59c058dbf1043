/*
 * Turns a recorded game into its values under the Windows uninstall key, and takes them out again.
 * EntryValues builds the list from the record, WriteEntry stores it under the root that the
 * install form selects, and RemoveEntry deletes the same names there. Writing and removal must be
 * given the same form and key, or the entry is looked for in the wrong place.
 */
#include "integration/installed/uninstall_entry.h"

#include "base/utf8.h"
#include "platform/errors.h"

namespace integration {

namespace {

// Must name every value EntryValues yields: one left out would stay behind, and DeleteKeyIfEmpty
// would then keep the key.
constexpr const char* kValueNames[] = {"DisplayName",     "DisplayVersion",  "Publisher",
                                       "DisplayIcon",     "UninstallString", "QuietUninstallString",
                                       "InstallLocation", "EstimatedSize",   "InstallDate",
                                       "NoModify",        "NoRepair"};

}  // namespace

std::vector<EntryValue> EntryValues(const InstalledGame& game, const std::string& uninstaller) {
  // Two games, two entries: the folder tells them apart. Windows lists no
  // name longer than 259 characters (UTF-16 units): a longer one is cut
  // between whole characters, never inside a letter or a surrogate pair.
  std::string name =
      (game.caption.empty() ? game.product : game.caption) + " (" + game.gameDir + ")";
  // A name that fits whole stays as it is. Otherwise 256 units and the three dots make 259 again.
  if (base::Utf8Prefix(name, 259) < name.size())
    name = name.substr(0, base::Utf8Prefix(name, 256)) + "...";
  std::string quoted = "\"" + uninstaller + "\"";
  std::string removal = quoted + " /remove /dir=\"" + game.gameDir + "\"";
  // EstimatedSize is in KB, rounded up: 1024 bytes give 1, 1025 give 2.
  return {
      {"DisplayName", name, 0},
      {"DisplayVersion", game.version, 0},
      {"Publisher", kPublisher, 0},
      {"DisplayIcon", uninstaller + ",0", 0},
      {"UninstallString", removal, 0},
      {"QuietUninstallString", removal + " /silent", 0},
      {"InstallLocation", game.gameDir, 0},
      {"EstimatedSize", "", static_cast<std::uint32_t>((game.Bytes() + 1023) / 1024), true},
      {"InstallDate", game.date, 0},
      {"NoModify", "", 1, true},
      {"NoRepair", "", 1, true},
  };
}

namespace {

platform::RootKey EntryRoot(InstallForm form) {
  return form == InstallForm::MachineWide ? platform::RootKey::LocalMachine
                                          : platform::RootKey::CurrentUser;
}
const char* EntryRootName(InstallForm form) {
  return form == InstallForm::MachineWide ? "HKLM\\" : "HKCU\\";
}

}  // namespace

void WriteEntry(platform::Registry& registry, const InstalledGame& game,
                const std::string& uninstaller, InstallForm form, platform::Log& log) {
  std::string path = kUninstallKeys + game.key;
  auto key = registry.Create(EntryRoot(form), path);
  // A refused write throws out of the loop and leaves the values already written. RegisterInstall
  // catches it and reports.
  for (const EntryValue& value : EntryValues(game, uninstaller)) {
    if (value.isNumber)
      key->WriteNumber(value.name, value.number);
    else
      key->WriteString(value.name, value.text);
    log.Write("write " + std::string(EntryRootName(form)) + path + " " + value.name + " = " +
              (value.isNumber ? std::to_string(value.number) : "\"" + value.text + "\"") +
              ": done");
  }
}

bool RemoveEntry(platform::Registry& registry, const std::string& key, InstallForm form,
                 platform::Log& log) {
  std::string path = kUninstallKeys + key;
  try {
    auto entry = registry.Open(EntryRoot(form), path, platform::KeyAccess::ReadWrite);
    // No entry counts as removed, so a removal can be repeated.
    if (!entry) return true;
    for (const char* name : kValueNames) entry->DeleteValue(name);
    // Closes the key before it is deleted by its path.
    entry.reset();
    bool removed = registry.DeleteKeyIfEmpty(EntryRoot(form), path);
    log.Write("remove " + std::string(EntryRootName(form)) + path + ": " +
              (removed ? "done" : "kept, it holds values of another program"));
    // A key kept for its foreign values is a success too; only a registry error returns false.
    return true;
  } catch (const platform::RegistryError& e) {
    log.Write("remove " + std::string(EntryRootName(form)) + path + ": FAILED, " + e.what());
    return false;
  }
}

}  // namespace integration
