#include "integration/removal.h"

#include "integration/shortcuts.h"
#include "platform/natural_order.h"

namespace integration {

namespace {

bool EndsWithNoCase(const std::string& text, const std::string& tail) {
  if (text.size() < tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    char a = text[text.size() - tail.size() + i], b = tail[i];
    if (platform::FoldCase(static_cast<unsigned char>(a)) !=
        platform::FoldCase(static_cast<unsigned char>(b)))
      return false;
  }
  return true;
}

void RemoveFile(platform::FileSystem& fs, const std::string& file, RemovalReport& report,
                platform::Log& log) {
  if (!fs.FileExists(file)) {
    log.Write("remove \"" + file + "\": not there");
    return;
  }
  bool removed = fs.RemoveFile(file);
  log.Write("remove \"" + file + "\": " + (removed ? "done" : "failed"));
  (removed ? report.removed : report.failed).push_back(file);
}

// The association's keys, deepest first, so parents can go once empty.
struct AssociationKey {
  const char* path;
  bool holdsValue;  // one of the four rows; the others are only on the way
};
constexpr AssociationKey kKeys[] = {
    {"UTSave\\shell\\open\\command", true},
    {"UTSave\\shell\\open", false},
    {"UTSave\\shell", false},
    {"UTSave\\DefaultIcon", true},
    {"UTSave", true},
    {".usa", true},
};

void RemoveAssociation(platform::Registry& registry, platform::RootKey root,
                       const std::string& prefix, const std::string& rootName,
                       RemovalReport& report, platform::Log& log) {
  for (const AssociationKey& k : kKeys) {
    std::string path = prefix + k.path;
    std::string where = rootName + path;
    if (k.holdsValue) {
      auto key = registry.OpenExisting(root, path);
      if (!key) continue;
      std::string value;
      try {
        value = key->ReadString("");
      } catch (const std::exception&) {
        value.clear();  // not a string: not ours
      }
      if (value.empty()) continue;
      if (!IsOurAssociationValue(k.path, value)) {
        log.Write("keep " + where + " (default) = \"" + value + "\": not ours");
        continue;
      }
      bool removed = key->DeleteValue("");
      log.Write("remove " + where + " (default) = \"" + value +
                "\": " + (removed ? "done" : "failed"));
      (removed ? report.removed : report.failed).push_back(where + " (default)");
    }
    if (registry.DeleteKeyIfEmpty(root, path)) log.Write("remove empty key " + where + ": done");
  }
}

}  // namespace

bool IsOurAssociationValue(const std::string& key, const std::string& value) {
  const std::string& k = key;
  if (k == "UTSave") return value == "UT Savegame File";
  if (k == ".usa") return value == "UTSave";
  if (k == "UTSave\\DefaultIcon") return EndsWithNoCase(value, "\\Help\\Unreal.ico");
  if (k == "UTSave\\shell\\open\\command")
    return value.size() > 1 && value.front() == '"' &&
           EndsWithNoCase(value, "\\UnrealTournament.exe\" \"%1\"");
  return false;
}

RemovalReport RemoveWhatWasWritten(platform::Shell& shell, platform::Registry& registry,
                                   platform::FileSystem& fs, platform::Log& log) {
  RemovalReport report;
  std::string desktop = DesktopShortcutFile(shell);
  if (desktop.empty())
    log.Write("desktop folder unknown: no desktop shortcut to remove");
  else
    RemoveFile(fs, desktop, report, log);

  std::string folder = StartMenuFolder(registry);
  if (folder.empty()) {
    log.Write("Start Menu folder not set: no Start Menu shortcut to remove");
  } else {
    RemoveFile(fs, folder + kShortcutFileName, report, log);
    if (fs.RemoveEmptyFolder(folder)) {
      log.Write("remove empty folder \"" + folder + "\": done");
      report.removed.push_back(folder);
    } else if (fs.FolderExists(folder)) {
      log.Write("keep folder \"" + folder + "\": not empty");
    }
  }

  // The per-user classes first: HKEY_CLASSES_ROOT shows them over the
  // machine-wide ones, which come to light once they are gone.
  RemoveAssociation(registry, platform::RootKey::CurrentUser, "Software\\Classes\\", "HKCU\\",
                    report, log);
  RemoveAssociation(registry, platform::RootKey::ClassesRoot, "", "HKCR\\", report, log);
  if (!report.removed.empty()) shell.NotifyAssociationsChanged();
  return report;
}

}  // namespace integration
