#pragma once
// "OstvaneDemo.umod" opened and checked, and what its Manifest.ini asks for:
// the plan of an install, made relative to the game's root.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/mod_identity.h"
#include "base/umod_package.h"
#include "platform/file_system.h"
#include "platform/log.h"

namespace integration {

// The package's file name, as the mod names it ("OstvaneDemo.umod").
inline const std::string& kPackageName = base::Mod().package;
// The game's record of every installed package, below its root.
inline constexpr const char* kRecordName = "System\\Manifest.ini";

struct PackagePlan {
  struct FileCopy {
    std::string path;  // in the package and below the game's root alike
  };
  struct IniEdit {
    std::string file;  // below the game's root
    std::string section, key, value;
    bool add = false;  // AddIni: one more line; Ini: the key's value
  };
  std::string product;
  std::string version;
  std::string caption;
  std::vector<std::string>
  requires;  // products, as their registry keys name them
  struct Requirement {
    std::string product;  // as in `requires`
    std::string version;  // the least version it needs, as the package writes it; may be empty
  };
  std::vector<Requirement> requirements;
  std::vector<FileCopy> files;
  std::vector<std::string> folders;
  std::vector<IniEdit> iniEdits;
  std::vector<std::string> backups;        // recorded, as the game's installer records them
  std::vector<std::string> notCarriedOut;  // lines that reach outside the game's folder
};

struct OpenedPackage {
  std::string path;
  std::unique_ptr<base::InputFile> file;
  base::UmodPackage package;
  PackagePlan plan;
  bool crcChecked = false;  // else the install checks it as it copies
};

// Asked now and then during long work; false stops it.
using KeepGoing = std::function<bool()>;

// The player's words for a refusal, or empty when the package is sound.
// Nothing is written either way. Without `checkCrc` the CRC is left to the
// install, which reads every byte anyway.
// Where the package is read from: the file beside the program, else, when
// the program carries one, the program's own file (OpenPackage reads the
// package within it). Beside wins: an author's newer package replaces the
// carried one without a new program. The log says which.
std::string PackagePath(platform::FileSystem& fs, platform::Log& log);
// Whether `path` is the package the program carries.
bool IsCarriedPackage(platform::FileSystem& fs, const std::string& path);

std::string OpenPackage(platform::FileSystem& fs, const std::string& path, OpenedPackage& opened,
                        platform::Log& log, bool checkCrc = true);
// The CRC of a package opened without it; the player's words when wrong.
// Stopped by `keepGoing`, it says so ("stopped") and the package stays unchecked.
std::string CheckPackageCrc(OpenedPackage& opened, platform::Log& log,
                            const KeepGoing& keepGoing = nullptr);
inline constexpr const char* kCheckStopped = "stopped";

// The largest ini file (or record) this program reads.
inline constexpr std::uint64_t kMaxIniSize = 4u << 20;
// A small file (an ini file, the record) read whole; false, with the
// reason, when it is missing, larger than an ini file can be, or unreadable.
bool ReadSmallFile(platform::FileSystem& fs, const std::string& path, std::string& bytes,
                   std::string& why);

}  // namespace integration
