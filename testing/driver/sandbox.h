#pragma once
// Files, folders and registry values for the Windows-side tests, all inside
// the throwaway Wine prefix they run in.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace driver {

inline constexpr const char* kGameKey =
    "Software\\Unreal Technology\\Installed Apps\\UnrealTournament";
inline constexpr const char* kGogGameKey = "Software\\GOG.com\\Games\\1207658692";
inline constexpr const char* kOldUnrealKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OldUnreal_ut99";
inline constexpr const char* kSteamKey = "Software\\Valve\\Steam";
inline constexpr const char* kShellFoldersKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The folder of the running test program, and the programs built beside it.
std::string TestProgramFolder();
std::string WizardExe();
std::string RecorderExe();

// A fresh folder under C:\ostvane-tests, removed with everything in it.
class TempFolder {
 public:
  explicit TempFolder(const std::string& name);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

void MakeFolders(const std::string& path);
void WriteTextFile(const std::string& path, const std::string& text);
std::string ReadTextFile(const std::string& path);  // empty when absent
bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
void CopyTo(const std::string& from, const std::string& to);
void RemoveTree(const std::string& path);

// Registry, with `view` KEY_WOW64_32KEY for the 32-bit view.
void SetValue(HKEY root, const std::string& key, const std::string& name, DWORD type,
              const void* data, DWORD bytes, REGSAM view = 0);
void SetString(HKEY root, const std::string& key, const std::string& name, const std::string& value,
               REGSAM view = 0, DWORD type = REG_SZ);
std::optional<std::string> GetString(HKEY root, const std::string& key, const std::string& name,
                                     REGSAM view = 0);
void DeleteKeyTree(HKEY root, const std::string& key, REGSAM view = 0);

// A stand-in game: System\UnrealTournament.exe and/or System\Unreal.exe are
// copies of the recorder.
struct StandInGame {
  std::string root;
  std::string Exe(const char* name = "UnrealTournament.exe") const {
    return root + "\\System\\" + name;
  }
};
StandInGame InstallStandInGame(const std::string& root, bool tournament = true,
                               bool unreal = false);
// Where the game's installer wrote its key: by default the original
// installer's place, the 32-bit view of HKLM.
void RegisterGame(const std::string& folder, HKEY root = HKEY_LOCAL_MACHINE,
                  REGSAM view = KEY_WOW64_32KEY);
// Removes the game's records from every place the wizard looks.
void ForgetGame();

// What a recorder copy was started with, one entry per start.
struct Start {
  std::string folder;
  std::string arguments;
};
std::vector<Start> Starts(const std::string& recorderCopy);
// Waits until the recorder copy has been started `count` times.
bool WaitForStarts(const std::string& recorderCopy, std::size_t count, DWORD timeoutMs = 10000);

// The current user's desktop and Start Menu programs folders.
std::string DesktopFolder();
std::string ProgramsFolder();
std::string LocalAppDataFolder();
std::string ProgramFilesFolder();  // as this build of the program sees it

// Runs `commandLine` as the player's standard token (this process's linked
// one: Wine starts the tests elevated) and waits for it; its exit code, or
// empty when it could not be started or did not end in time.
std::optional<DWORD> RunAsPlayer(const std::string& commandLine, DWORD timeoutMs = 60000);

// A real link at `link` to the folder `target`: Wine makes none from the
// Windows side, so a symbolic link on the host (Wine shows it as a reparse
// point) is made by the host's own ln. False when it could not be.
bool MakeHostLink(const std::string& link, const std::string& target);

}  // namespace driver
