/*
 * Collects the game folders that registry keys and Steam's files name, and keeps those that hold a
 * game program. FindGameCopies runs one short-lived Lookup, whose four searches share its list of
 * copies. Each search digs a raw path out of its own source and hands it to Consider, which
 * normalises it, tests the disk and drops repeats. The first search to find a folder is the one
 * recorded for it, so their order decides both the list's order and the source named. A wrong
 * value type in a strict read is rethrown.
 */
#include "gamefolder/installed_game.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "base/case_fold.h"
#include "base/ini_document.h"
#include "base/paths.h"
#include "base/text_encoding.h"
#include "base/vdf.h"
#include "platform/errors.h"

namespace gamefolder {

namespace {

using platform::RegistryView;
using platform::RootKey;

constexpr const char* kInstalledGameKey =
    "Software\\Unreal Technology\\Installed Apps\\UnrealTournament";
constexpr const char* kOldUnrealKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OldUnreal_ut99";
constexpr const char* kGogKey = "Software\\GOG.com\\Games\\1207658692";
constexpr const char* kSteamKey = "Software\\Valve\\Steam";
constexpr const char* kSteamApp = "13240";

// Longer than any folder a player installs into; a value past it is not one.
constexpr std::size_t kMaxFolder = 1024;
constexpr std::size_t kMaxName = 255;
constexpr std::uint64_t kMaxIni = 64 * 1024;

// One place to read the game's own key from; the name is only the prefix the log shows. Reading
// does not stop at the first hit, so copies recorded in different views are all offered.
struct Place {
  RootKey root;
  RegistryView view;
  const char* name;
  bool strict;  // a wrong type is an error the player sees
};

// The original installer is a 32-bit program, so its key lives in the 32-bit
// view. Store copies write it under HKCU, some tools in the 64-bit view.
constexpr Place kPlaces[] = {
    {RootKey::LocalMachine, RegistryView::Wow32, "HKLM (32-bit view)\\", true},
    {RootKey::LocalMachine, RegistryView::Wow64, "HKLM (64-bit view)\\", false},
    {RootKey::CurrentUser, RegistryView::Native, "HKCU\\", false},
};

// Full path, by the same reading as integration's SameFolder.
bool SameFolder(const std::string& a, const std::string& b) {
  // A path that cannot be resolved comes back empty and equals nothing, not even another such
  // path.
  std::string x = base::AbsolutePath(a, "C:\\"), y = base::AbsolutePath(b, "C:\\");
  return !x.empty() && base::EqualNoCase(x, y);
}

// `value` as a full folder path (a drive's or a share's), forward slashes
// read as backslashes; empty, with the reason, for anything else.
std::string CheckedFolder(const std::string& value, std::string& why) {
  if (value.empty()) {
    why = "empty";
    return "";
  }
  if (value.size() > kMaxFolder) {
    why = "longer than " + std::to_string(kMaxFolder) + " bytes";
    return "";
  }
  std::string path = value;
  for (char& c : path) {
    if (static_cast<unsigned char>(c) < 0x20) {
      why = "a control character in it";
      return "";
    }
    if (c == '/') c = '\\';
  }
  // A drive path needs the backslash after the colon: "C:\UT" passes, while "C:UT", which Windows
  // reads against the drive's current folder, does not.
  bool drive =
      path.size() >= 3 && base::DriveLetter(path) != 0 && path[1] == ':' && path[2] == '\\';
  // A share needs a server name right after its two backslashes: "\\server\games" passes, but the
  // device forms "\\?\" and "\\.\" do not, nor does a third backslash.
  bool share = path.size() > 2 && path[0] == '\\' && path[1] == '\\' && path[2] != '?' &&
               path[2] != '.' && path[2] != '\\';
  std::string full = drive || share ? base::AbsolutePath(path, "C:\\") : "";
  if (full.empty()) why = "not a full path";
  return full;
}

// A folder's one name as Steam's manifest gives it: nothing that climbs,
// names a drive or reaches into another folder.
bool PlainName(const std::string& name) {
  // The name is appended to "steamapps\common\", so ".." would turn the result into steamapps
  // itself, and a backslash would let it name a folder deeper down or elsewhere.
  if (name.empty() || name.size() > kMaxName || name == "." || name == "..") return false;
  if (name.back() == '.' || name.back() == ' ') return false;  // Windows drops them
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20 ||
        std::string("\\/:*?\"<>|").find(c) != std::string::npos)
      return false;
  return true;
}

// Borrows the registry, file system and log, and must not outlive them. The list of copies is
// never cleared, so a second Run would start from the first one's finds.
class Lookup {
 public:
  // One log line from its parts: one join, not a chain of strings.
  void Say(std::initializer_list<std::string_view> parts) {
    std::string line;
    for (std::string_view part : parts) line += part;
    log_.Write(line);
  }

  Lookup(platform::Registry& registry, platform::FileSystem& fs, platform::Log& log)
      : registry_(registry), fs_(fs), log_(log) {}

  std::vector<GameCopy> Run() {
    InstalledApps();
    OldUnreal();
    Gog();
    Steam();
    if (copies_.empty()) log_.Write("no copy of the game found");
    for (std::size_t i = 0; i < copies_.size(); ++i)
      Say({"copy ", std::to_string(i + 1), " of ", std::to_string(copies_.size()), ": \"",
           copies_[i].folder, "\" (", SourceName(copies_[i].source), ")"});
    return copies_;
  }

 private:
  // The value as a string; empty when absent or unreadable, which is logged.
  std::optional<std::string> Read(RootKey root, RegistryView view, const char* path,
                                  const char* value, const std::string& where, bool strict) {
    try {
      auto key = registry_.Open(root, path, platform::KeyAccess::Read, view);
      std::optional<std::string> text;
      if (key) text = key->ReadString(value);
      if (!text || text->empty()) {
        Say({"read ", where, ": not set"});
        return std::nullopt;
      }
      return text;
    } catch (const platform::RegistryError& e) {
      Say({"read ", where, ": ", e.what()});
      // Rethrown only after logging, so the log still names the place. Just the first entry of
      // kPlaces asks for this; the other places and searches read with strict false.
      if (strict && e.IsInvalidType()) throw;
      return std::nullopt;
    }
  }

  // Takes the folder when page 2 would: its System folder holds the game's program.
  bool Consider(const std::string& value, CopySource source, const std::string& where) {
    // Returns true when the folder holds a game, even one already listed, and false when it was
    // passed over. OldUnreal relies on this to decide whether it still has to read the ini file.
    std::string why;
    std::string folder = CheckedFolder(value, why);
    std::string named = where + " = \"" + value + "\"";
    if (folder.empty()) {
      Say({named, ": ", why, ", passed over"});
      return false;
    }
    if (!fs_.FolderExists(folder)) {
      Say({named, ": no such folder, passed over"});
      return false;
    }
    std::string system = base::JoinPath(folder, "System");
    if (!fs_.FileExists(base::JoinPath(system, "UnrealTournament.exe")) &&
        !fs_.FileExists(base::JoinPath(system, "Unreal.exe"))) {
      Say({named, ": no game's program in its System folder, passed over"});
      return false;
    }
    for (const GameCopy& copy : copies_) {
      // The first source keeps the copy: a folder from the registry that Steam lists too stays
      // "registry", and a difference in letter case does not make a second copy.
      if (SameFolder(copy.folder, folder)) {
        Say({named, ": the copy already found (", SourceName(copy.source), ")"});
        return true;
      }
    }
    Say({named, ": the installed game"});
    copies_.push_back({folder, source});
    return true;
  }

  // A small file's bytes; empty, logged, when it is missing, larger than
  // `limit` or unreadable.
  std::optional<std::string> ReadSmall(const std::string& path, std::uint64_t limit) {
    std::string why;
    auto file = fs_.OpenForReading(path, why);
    if (!file) {
      Say({"\"", path, "\": ", (why.empty() ? "cannot be opened" : why)});
      return std::nullopt;
    }
    // Checked before the buffer is made, so an oversized file is never loaded into memory. A file
    // of exactly the limit is still read.
    if (file->Size() > limit) {
      Say({"\"", path, "\": larger than ", std::to_string(limit), " bytes, passed over"});
      return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(file->Size()), '\0');
    // An empty file skips the read and comes back as an empty string, which is not the same as
    // nullopt.
    if (!bytes.empty() && !file->ReadAt(0, bytes.data(), bytes.size())) {
      Say({"\"", path, "\": cannot be read"});
      return std::nullopt;
    }
    return bytes;
  }

  std::optional<base::VdfNode> ReadVdf(const std::string& path) {
    auto bytes = ReadSmall(path, base::kVdfMaxText);
    if (!bytes) return std::nullopt;
    std::string why;
    auto root = base::ParseVdf(*bytes, why);
    if (!root) Say({"\"", path, "\": ", why, ", passed over"});
    return root;
  }

  void InstalledApps() {
    for (const Place& place : kPlaces) {
      std::string where = std::string(place.name) + kInstalledGameKey + " Folder";
      auto folder = Read(place.root, place.view, kInstalledGameKey, "Folder", where, place.strict);
      if (folder) Consider(*folder, CopySource::Registry, "read " + where);
    }
  }

  // Tries the uninstaller's own folder first, and turns to the ini file beside it only when that
  // folder holds no game.
  void OldUnreal() {
    std::string where = std::string("HKLM (32-bit view)\\") + kOldUnrealKey + " UninstallString";
    auto command = Read(RootKey::LocalMachine, RegistryView::Wow32, kOldUnrealKey,
                        "UninstallString", where, false);
    if (!command) return;
    // "<game>\Uninstall_ut99.exe", quoted or not.
    std::string program = *command;
    // The closing quote ends the program, so arguments after it fall away:
    // "C:\UT\Uninstall_ut99.exe" /S gives C:\UT\Uninstall_ut99.exe, and the folder below becomes
    // C:\UT. An opening quote without a closing one leaves the program empty.
    if (program.size() > 1 && program.front() == '"') {
      std::size_t end = program.find('"', 1);
      program = end == std::string::npos ? "" : program.substr(1, end - 1);
    }
    std::string folder = base::TextBeforeLastBackslash(program);
    if (Consider(folder, CopySource::OldUnreal, "read " + where + ": its folder")) return;
    std::string why;
    // Consider gave back only a yes or no, so the path is normalised again here. A folder that
    // fails has already been logged with its reason, hence the quiet return.
    folder = CheckedFolder(folder, why);
    if (folder.empty()) return;
    std::string iniPath = base::JoinPath(folder, "Uninstall_ut99.ini");
    if (!fs_.FileExists(iniPath)) return;
    auto bytes = ReadSmall(iniPath, kMaxIni);
    base::DecodedText text;
    if (!bytes) return;
    if (!base::DecodeText(*bytes, text, why)) {
      Say({"\"", iniPath, "\": ", why, ", passed over"});
      return;
    }
    std::string installPath = base::IniDocument::Parse(text.text).Value("Uninstall", "InstallPath");
    if (installPath.empty()) {
      Say({"\"", iniPath, "\": no InstallPath in [Uninstall]"});
      return;
    }
    // The ini's path goes through the same tests as a registry value, so a stale one adds nothing
    // to the list.
    Consider(installPath, CopySource::OldUnreal, "read \"" + iniPath + "\" InstallPath");
  }

  void Gog() {
    std::string where = std::string("HKLM (32-bit view)\\") + kGogKey + " path";
    auto folder = Read(RootKey::LocalMachine, RegistryView::Wow32, kGogKey, "path", where, false);
    if (folder) Consider(*folder, CopySource::Gog, "read " + where);
  }

  std::string SteamFolder() {
    struct SteamPlace {
      RootKey root;
      RegistryView view;
      const char* value;
      const char* name;
    } places[] = {
        {RootKey::CurrentUser, RegistryView::Native, "SteamPath", "HKCU\\"},
        {RootKey::LocalMachine, RegistryView::Wow32, "InstallPath", "HKLM (32-bit view)\\"},
    };
    // The user's value is tried first and the first folder that exists wins; a stale one falls
    // through to the machine's. SteamPath is usually written with forward slashes, which
    // CheckedFolder turns into backslashes.
    for (const SteamPlace& place : places) {
      std::string where = std::string(place.name) + kSteamKey + " " + place.value;
      auto value = Read(place.root, place.view, kSteamKey, place.value, where, false);
      if (!value) continue;
      std::string why;
      std::string folder = CheckedFolder(*value, why);
      if (folder.empty()) {
        Say({"read ", where, " = \"", *value, "\": ", why, ", passed over"});
      } else if (!fs_.FolderExists(folder)) {
        Say({"read ", where, " = \"", *value, "\": no such folder, passed over"});
      } else {
        Say({"read ", where, " = \"", *value, "\": the Steam folder"});
        return folder;
      }
    }
    return "";
  }

  // The libraries a libraryfolders.vdf lists, as Steam writes it today
  // ("0" { "path" "..." }) or as it did before ("1" "...").
  void AddLibraries(const std::string& vdfPath, std::vector<std::string>& libraries) {
    if (!fs_.FileExists(vdfPath)) return;
    auto root = ReadVdf(vdfPath);
    if (!root) return;
    const base::VdfNode* list = root->Child("libraryfolders");
    if (!list || !list->isBlock) {
      Say({"\"", vdfPath, "\": no \"libraryfolders\" block, passed over"});
      return;
    }
    for (const base::VdfNode& entry : list->children) {
      // Only keys made wholly of digits are libraries: "0" and "12" count, "contentstatsid" does
      // not.
      bool numbered =
          !entry.key.empty() && entry.key.find_first_not_of("0123456789") == std::string::npos;
      if (!numbered) continue;  // the file's other records
      // In the older form the numbered entry is itself the path, so both forms meet here in one
      // node whose value is read below.
      const base::VdfNode* path = entry.isBlock ? entry.Child("path") : &entry;
      if (!path || path->isBlock) {
        Say({"\"", vdfPath, "\" library ", entry.key, ": no path"});
        continue;
      }
      std::string why;
      std::string folder = CheckedFolder(path->value, why);
      if (folder.empty()) {
        Say({"\"", vdfPath, "\" library ", entry.key, " = \"", path->value, "\": ", why,
             ", passed over"});
        continue;
      }
      // The list starts with Steam's own folder, and both vdf files may name the same libraries;
      // without this check a library would be searched and logged twice.
      bool known = false;
      for (const std::string& library : libraries) known = known || SameFolder(library, folder);
      if (!known) libraries.push_back(folder);
    }
  }

  void SteamLibrary(const std::string& library) {
    if (!fs_.FolderExists(library)) {
      Say({"Steam library \"", library, "\": no such folder, passed over"});
      return;
    }
    std::string acf =
        base::JoinPath(library, std::string("steamapps\\appmanifest_") + kSteamApp + ".acf");
    // The manifest's presence is what says that this library has the game; its installdir then
    // names the folder under steamapps\common.
    if (!fs_.FileExists(acf)) {
      Say({"Steam library \"", library, "\": the game is not in it"});
      return;
    }
    auto root = ReadVdf(acf);
    if (!root) return;
    const base::VdfNode* state = root->Child("AppState");
    // A manifest without an appid is accepted, one with a different appid is not; installdir must
    // be there and be a plain value.
    const base::VdfNode* appid = state && state->isBlock ? state->Child("appid") : nullptr;
    const base::VdfNode* dir = state && state->isBlock ? state->Child("installdir") : nullptr;
    if (!dir || dir->isBlock || (appid && appid->value != kSteamApp)) {
      Say({"\"", acf, "\": not the game's manifest, passed over"});
      return;
    }
    if (!PlainName(dir->value)) {
      Say({"\"", acf, "\" installdir = \"", dir->value, "\": not a folder's name, passed over"});
      return;
    }
    Consider(base::JoinPath(library, "steamapps\\common\\" + dir->value), CopySource::Steam,
             "\"" + acf + "\" installdir");
  }

  void Steam() {
    std::string steam = SteamFolder();
    if (steam.empty()) return;
    // Steam's folder is itself a library and goes in first, so it is searched even when both vdf
    // files are missing or unreadable.
    std::vector<std::string> libraries{steam};
    AddLibraries(base::JoinPath(steam, "steamapps\\libraryfolders.vdf"), libraries);
    AddLibraries(base::JoinPath(steam, "config\\libraryfolders.vdf"), libraries);
    for (const std::string& library : libraries) SteamLibrary(library);
  }

  platform::Registry& registry_;
  platform::FileSystem& fs_;
  platform::Log& log_;
  std::vector<GameCopy> copies_;
};

}  // namespace

const char* SourceName(CopySource source) {
  switch (source) {
    case CopySource::Registry:
      return "registry";
    case CopySource::OldUnreal:
      return "OldUnreal";
    case CopySource::Gog:
      return "GOG";
    case CopySource::Steam:
      return "Steam";
  }
  return "";
}

std::vector<GameCopy> FindGameCopies(platform::Registry& registry, platform::FileSystem& fs,
                                     platform::Log& log) {
  return Lookup(registry, fs, log).Run();
}

}  // namespace gamefolder
