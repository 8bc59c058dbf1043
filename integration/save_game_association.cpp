#include "integration/save_game_association.h"

#include "base/mod_identity.h"
#include "platform/errors.h"

namespace integration {

namespace {

constexpr const char* kUserClasses = "Software\\Classes\\";

void WriteRows(platform::Registry& registry, platform::RootKey root, const std::string& prefix,
               const std::vector<AssociationRow>& rows, platform::Log& log) {
  const char* rootName = root == platform::RootKey::ClassesRoot ? "HKCR\\" : "HKCU\\";
  for (const AssociationRow& row : rows) {
    std::string where = rootName + prefix + row.key;
    try {
      std::unique_ptr<platform::RegistryKey> key;
      try {
        key = registry.Create(root, prefix + row.key);
      } catch (const platform::RegistryError& e) {
        // A key that cannot be made is a value that cannot be stored.
        throw platform::RegistryError::WriteFailed("", e.AccessDenied());
      }
      key->WriteString("", row.value);
    } catch (const platform::RegistryError& e) {
      log.Write("write " + where + " (default) = \"" + row.value + "\": failed" +
                (e.AccessDenied() ? ", access denied" : ""));
      throw;
    }
    log.Write("write " + where + " (default) = \"" + row.value + "\": done");
  }
}

}  // namespace

std::vector<AssociationRow> SaveGameRows(const gamefolder::GameLocation& game) {
  // The executable's path is quoted: a game folder with a blank must not let
  // Windows start C:\Program.exe instead.
  return {
      {SaveGameKey("UTSave"), "UT Savegame File"},
      {SaveGameKey("UTSave\\DefaultIcon"), game.gameDir + "\\Help\\Unreal.ico"},
      {SaveGameKey("UTSave\\shell\\open\\command"),
       "\"" + game.systemDir + "\\UnrealTournament.exe\" \"%1\""},
      {SaveGameKey(".usa"), base::Mod().saveClass},
  };
}

std::string SaveGameKey(const std::string& builtIn) {
  const base::ModIdentity& mod = base::Mod();
  if (builtIn == ".usa") return mod.saveExtension;
  if (builtIn.rfind("UTSave", 0) == 0) return mod.saveClass + builtIn.substr(6);
  return builtIn;
}

AssociationScope RegisterSaveGames(platform::Registry& registry, platform::Shell& shell,
                                   const gamefolder::GameLocation& game, platform::Log& log) {
  std::vector<AssociationRow> rows = SaveGameRows(game);
  AssociationScope scope = AssociationScope::Machine;
  try {
    WriteRows(registry, platform::RootKey::ClassesRoot, "", rows, log);
  } catch (const platform::RegistryError& e) {
    if (!e.AccessDenied()) throw;
    // New keys under HKEY_CLASSES_ROOT go to the machine-wide classes; the
    // per-user classes are merged into it and need no administrator.
    log.Write("machine-wide classes refused: writing the per-user classes instead");
    WriteRows(registry, platform::RootKey::CurrentUser, kUserClasses, rows, log);
    scope = AssociationScope::User;
  }
  shell.NotifyAssociationsChanged();
  return scope;
}

}  // namespace integration
