/*
 * Deletes two shortcuts, a Start Menu folder and the registry values of a file association, each
 * only after its content has been recognised as this program's own. RemoveWhatWasWritten runs four
 * parts in a fixed order, and all of them add to one RemovalReport. Shortcuts and associations
 * pass the same gates: is it there, is it ours, does it start the game at gameDir. The first two
 * gates stop at a log line or a "kept" entry, the third at "keptOtherGame", and only what passes
 * them all is deleted.
 */
#include "integration/removal.h"

#include <exception>

#include "base/case_fold.h"
#include "base/function_ref.h"
#include "base/mod_identity.h"
#include "base/natural_order.h"
#include "base/paths.h"
#include "base/texts.h"
#include "integration/save_game_association.h"
#include "integration/shortcuts.h"
#include "platform/errors.h"

namespace integration {

namespace {

using base::EqualNoCase;

// The size test comes first because text.size() - tail.size() is unsigned and would wrap round for
// a text shorter than the tail.
bool EndsWithNoCase(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && EqualNoCase(text.substr(text.size() - tail.size()), tail);
}

// Once a first non-blank character is found, the search from the end must find one too, so only
// the all-blank case needs its own return.
std::string Trimmed(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Runs one part of the removal; a failure the part did not expect is
// reported as that part's and the others still run.
void RunPart(const std::string& what, RemovalReport& report, platform::Log& log,
             base::FunctionRef<void()> part) {
  // Entries the part added before it threw stay in the report; the failure is added after them.
  try {
    part();
  } catch (const std::exception& e) {
    log.Write(what + ": " + e.what());
    report.failed.push_back(base::English(base::TextId::ReasonOf, {what, e.what()}));
  }
}

// The program a command of ours starts: the text between its first quotes.
std::string CommandProgram(const std::string& command) {
  // The search starts at index 1 because index 0 is taken to be the opening quote, which
  // IsOurAssociationValue has checked by then. From "C:\UT\System\UnrealTournament.exe" "%1" this
  // gives C:\UT\System\UnrealTournament.exe; without a closing quote it gives an empty text.
  std::size_t end = command.find('"', 1);
  return end == std::string::npos ? std::string() : command.substr(1, end - 1);
}

// A file that is not there is only logged, since nothing was kept and nothing failed. One that
// cannot be read as a shortcut counts as someone else's and stays.
void RemoveShortcut(platform::Shell& shell, platform::FileSystem& fs, const std::string& file,
                    const std::string& gameDir, RemovalReport& report, platform::Log& log) {
  if (!fs.FileExists(file)) {
    log.Write("remove \"" + file + "\": not there");
    return;
  }
  auto link = shell.ReadLink(file);
  if (!link || !IsOurShortcut(*link)) {
    log.Write("keep \"" + file + "\": " +
              (link ? "it starts \"" + link->target + "\" " + link->arguments
                    : std::string("it cannot be read as a shortcut")) +
              ", not the game with the mod's settings");
    report.kept.push_back(file);
    return;
  }
  // Another game that holds the mod too is still started by it.
  if (!gameDir.empty() && !StartsGameIn(link->target, gameDir)) {
    log.Write("keep \"" + file + "\": it starts \"" + link->target + "\", another game than \"" +
              gameDir + "\"");
    report.keptOtherGame.push_back(base::English(base::TextId::ReasonOf, {file, link->target}));
    return;
  }
  bool removed = fs.RemoveFile(file);
  log.Write("remove \"" + file + "\": " + (removed ? "done" : "failed"));
  (removed ? report.removed : report.failed).push_back(file);
}

// The association's keys, deepest first, so parents can go once empty.
struct AssociationKey {
  // The built-in name, which IsOurAssociationValue expects; SaveGameKey turns it into the name
  // used in the registry.
  const char* path;
  bool holdsValue;  // one of the four rows; the others are only on the way
};
// A key can only be empty after the keys below it are gone, so a child must stay ahead of its
// parent in this table.
constexpr AssociationKey kKeys[] = {
    {"UTSave\\shell\\open\\command", true},
    {"UTSave\\shell\\open", false},
    {"UTSave\\shell", false},
    {"UTSave\\DefaultIcon", true},
    {"UTSave", true},
    {".usa", true},
};

// A missing key, a missing value and an empty string all come back as empty, which callers take as
// "nothing there". An error gives a bracketed text instead, so that a value which exists but
// cannot be read is not mistaken for an absent one.
std::string ReadDefault(platform::Registry& registry, platform::RootKey root,
                        const std::string& path) {
  try {
    auto key = registry.Open(root, path, platform::KeyAccess::Read);
    return key ? key->ReadString("").value_or("") : std::string();
  } catch (const platform::RegistryError& e) {
    // Never ours: another type, or a value we may not even read.
    return e.IsInvalidType() ? "(not a string)" : "(unreadable)";
  }
}

void RemoveAssociation(platform::Registry& registry, platform::RootKey root,
                       const std::string& prefix, const std::string& rootName,
                       const std::string& gameDir, RemovalReport& report, platform::Log& log) {
  const std::string ext = SaveGameKey(".usa"), cls = SaveGameKey("UTSave");
  std::string extension = ReadDefault(registry, root, prefix + ext);
  std::string command = ReadDefault(registry, root, prefix + cls + "\\shell\\open\\command");
  std::string description = ReadDefault(registry, root, prefix + cls);
  std::string icon = ReadDefault(registry, root, prefix + cls + "\\DefaultIcon");
  if (extension.empty() && command.empty() && description.empty() && icon.empty()) {
    log.Write("no saved-game association in " + rootName);
    return;
  }
  // Ours only as a whole: our own command, reached from ".usa" (or ".usa"
  // not yet written, when a registration stopped half-way). Any other mix
  // is another program's, and taking part of it would break it.
  bool ours = IsOurAssociationValue("UTSave\\shell\\open\\command", command) &&
              (extension.empty() || IsOurAssociationValue(".usa", extension));
  // The description and the icon have no say here; each is compared again on its own in the loop
  // below. An empty command is not ours, so whatever else was found then stays.
  if (!ours) {
    log.Write("keep the saved-game association in " + rootName + ": " + ext + " = \"" + extension +
              "\", command = \"" + command + "\", not this program's");
    report.kept.push_back(rootName + prefix + ext + ", " + rootName + prefix + cls);
    return;
  }
  // Safe to take apart only now: the test for ours has shown that the command begins with a quote.
  std::string program = CommandProgram(command);
  if (!gameDir.empty() && !StartsGameIn(program, gameDir)) {
    log.Write("keep the saved-game association in " + rootName + ": it starts \"" + program +
              "\", another game than \"" + gameDir + "\"");
    report.keptOtherGame.push_back(
        base::English(base::TextId::ReasonOf,
                      {rootName + prefix + ext + ", " + rootName + prefix + cls, program}));
    return;
  }
  for (const AssociationKey& k : kKeys) {
    std::string path = prefix + SaveGameKey(k.path);
    std::string where = rootName + path;
    if (k.holdsValue) {
      std::string value = ReadDefault(registry, root, path);
      if (value.empty()) continue;
      // The group passing as ours does not settle each row: an icon changed by another program,
      // say, is kept and reported while the rest goes.
      if (!IsOurAssociationValue(k.path, value)) {
        log.Write("keep " + where + " (default) = \"" + value + "\": not ours");
        report.kept.push_back(base::English(base::TextId::DefaultValue, {where}));
        continue;
      }
      bool removed = false;
      std::string why;
      try {
        auto key = registry.Open(root, path, platform::KeyAccess::ReadWrite);
        // A key that is gone or a value that cannot be deleted leaves "why" empty and is reported
        // as failed without a reason; an exception supplies one.
        removed = key && key->DeleteValue("");
      } catch (const platform::RegistryError& e) {
        why = e.what();
      }
      log.Write("remove " + where + " (default) = \"" + value +
                "\": " + (removed ? "done" : "failed" + (why.empty() ? "" : ": " + why)));
      std::string item = base::English(base::TextId::DefaultValue, {where});
      (removed ? report.removed : report.failed)
          .push_back(why.empty() ? item : base::English(base::TextId::ReasonOf, {item, why}));
    }
    // Also tried for the keys that are only on the way, which hold no value of ours. Anything
    // still inside, such as another program's subkey, keeps the key and so its parents.
    if (registry.DeleteKeyIfEmpty(root, path)) log.Write("remove empty key " + where + ": done");
  }
}

}  // namespace

// Takes the built-in key names, not those SaveGameKey returns; an unknown key is never ours. The
// icon and the command are matched by their ends, as the game's folder before them differs from
// one machine to the next. The description must match to the letter, the others in any case.
bool IsOurAssociationValue(const std::string& key, const std::string& value) {
  const std::string& k = key;
  if (k == "UTSave") return value == "UT Savegame File";
  if (k == ".usa") return EqualNoCase(value, base::Mod().saveClass);
  if (k == "UTSave\\DefaultIcon") return EndsWithNoCase(value, "\\Help\\Unreal.ico");
  if (k == "UTSave\\shell\\open\\command")
    return value.size() > 1 && value.front() == '"' &&
           EndsWithNoCase(value, "\\UnrealTournament.exe\" \"%1\"");
  return false;
}

// The arguments must equal ours as a whole, apart from case and outer blanks, so a shortcut to
// which the player added a switch is no longer taken for ours.
bool IsOurShortcut(const platform::Shortcut& link) {
  return (EndsWithNoCase(link.target, "\\System\\UnrealTournament.exe") ||
          EndsWithNoCase(link.target, "\\System\\Unreal.exe")) &&
         EqualNoCase(Trimmed(link.arguments), ShortcutArguments());
}

// Compares folders, not files, so either executable in System matches. With gameDir C:\Games\UT,
// the program C:\Games\UT\System\Unreal.exe gives C:\Games\UT\System on both sides. A path that
// yields no folder matches nothing.
bool StartsGameIn(const std::string& program, const std::string& gameDir) {
  std::string folder = base::TextBeforeLastBackslash(base::AbsolutePath(program, "C:\\"));
  std::string system = base::AbsolutePath(base::JoinPath(gameDir, "System"), "C:\\");
  return !folder.empty() && !system.empty() && base::FoldedName(folder) == base::FoldedName(system);
}

RemovalReport RemoveWhatWasWritten(platform::Shell& shell, platform::Registry& registry,
                                   platform::FileSystem& fs, const std::string& gameDir,
                                   platform::Log& log) {
  RemovalReport report;
  RunPart(base::English(base::TextId::DesktopShortcutPart), report, log, [&] {
    std::string desktop = DesktopShortcutFile(shell);
    if (desktop.empty())
      log.Write("desktop folder unknown: no desktop shortcut to remove");
    else
      RemoveShortcut(shell, fs, desktop, gameDir, report, log);
  });

  RunPart(base::English(base::TextId::StartMenuShortcutPart), report, log, [&] {
    std::string folder = StartMenuFolder(registry);
    if (folder.empty()) {
      log.Write("Start Menu folder not set: no Start Menu shortcut to remove");
      return;
    }
    // The shortcut goes before the folder, which could not be empty otherwise. The two names are
    // joined without a separator, so the folder has to end in a backslash.
    RemoveShortcut(shell, fs, folder + ShortcutFileName(), gameDir, report, log);
    if (fs.RemoveEmptyFolder(folder)) {
      log.Write("remove empty folder \"" + folder + "\": done");
      report.removed.push_back(folder);
    } else if (fs.FolderExists(folder)) {
      // Neither kept nor failed in the report: a folder holding other files is merely logged.
      log.Write("keep folder \"" + folder + "\": not empty");
    }
  });

  // The per-user classes first: HKEY_CLASSES_ROOT shows them over the
  // machine-wide ones, which come to light once they are gone.
  RunPart(base::English(base::TextId::SavedGamesPart, {"HKCU"}), report, log, [&] {
    RemoveAssociation(registry, platform::RootKey::CurrentUser, "Software\\Classes\\", "HKCU\\",
                      gameDir, report, log);
  });
  RunPart(base::English(base::TextId::SavedGamesPart, {"HKCR"}), report, log, [&] {
    RemoveAssociation(registry, platform::RootKey::ClassesRoot, "", "HKCR\\", gameDir, report, log);
  });
  // Sent once, after both association parts. The list holds shortcuts and the folder too, so
  // removing one of those alone also sends it.
  if (!report.removed.empty()) shell.NotifyAssociationsChanged();
  return report;
}

}  // namespace integration
