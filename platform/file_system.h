#pragma once
// The file system as the wizard relies on it. Paths are UTF-8 with backslashes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/input_file.h"

namespace platform {

// A new file being written. `why` gets the system's words for a failure.
class OutputFile {
 public:
  virtual ~OutputFile() = default;  // closes the file, whatever it holds
  virtual bool Write(const void* data, std::size_t size, std::string& why) = 0;
  // Everything written is on the disk, not only in the system's cache: it
  // survives a power cut. Slow; for the files a player cannot do without.
  virtual bool Flush(std::string& why) = 0;
  // Closes the file; false, with the system's words, for a write the system
  // deferred and could not make. Without Flush, a power cut may still lose
  // what was written.
  virtual bool Finish(std::string& why) = 0;
};

// A file's attributes as the system keeps them (the values are Windows').
inline constexpr std::uint32_t kReadOnlyAttribute = 0x1;

// Held while one program changes a game's folder; released when it goes,
// and by the system when its holder is killed.
class ChangeLock {
 public:
  virtual ~ChangeLock() = default;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // True only for an existing folder.
  virtual bool FolderExists(const std::string& path) const = 0;
  // True for an existing file, false for a folder; a bare name resolves
  // against the working folder.
  virtual bool FileExists(const std::string& path) const = 0;
  // Afterwards bare names resolve there. "X:" enters drive X's own current
  // folder. Throws IoError when the folder cannot be entered.
  virtual void SetWorkingFolder(const std::string& path) = 0;
  // Full path; a trailing backslash only at a drive root.
  virtual std::string WorkingFolder() const = 0;
  // Returns false when the folder could not be made (and did not exist).
  virtual bool CreateFolder(const std::string& path) = 0;
  // False when the file was not there or could not be deleted.
  virtual bool RemoveFile(const std::string& path) = 0;
  // Removes the folder only when it is empty; true when it did.
  virtual bool RemoveEmptyFolder(const std::string& path) = 0;
  // Asks the system to delete the file, or the folder once empty, at the
  // next restart (only an administrator may); false with the system's words.
  virtual bool DeleteAtRestart(const std::string& path, std::string& why) = 0;
  // nullptr when the file cannot be opened; the system's words in `why`.
  virtual std::unique_ptr<base::InputFile> OpenForReading(const std::string& path,
                                                          std::string& why) = 0;
  // A file that did not exist before (never an existing one replaced).
  virtual std::unique_ptr<OutputFile> CreateNewFile(const std::string& path, std::string& why) = 0;
  // Renames a file within its volume; false when `to` exists, the file is
  // in use, or the rename is refused.
  virtual bool RenameFile(const std::string& from, const std::string& to, std::string& why) = 0;
  // Whether `path` may be reached at all: always, but through a root
  // (platform/root.h), which refuses names that leave it.
  virtual bool MayReach(const std::string& path) const {
    (void)path;
    return true;
  }
  // Whether `path` itself (a file or a folder) is a link of any kind: a
  // junction, a symbolic link, a mount point (a reparse point); false when
  // it is not there.
  virtual bool IsLink(const std::string& path) const = 0;
  // An existing file's attributes; empty when it is not there.
  virtual std::optional<std::uint32_t> Attributes(const std::string& path) const = 0;
  // False, with the system's words, when they could not be set.
  virtual bool SetAttributes(const std::string& path, std::uint32_t attributes,
                             std::string& why) = 0;
  // Takes the lock on one change of a game's folder: `lockFile` opened for
  // this program alone (a kill closes it, a second name of the same folder
  // reaches the same file) and gone once released. Waits at most `waitMs`
  // for it; empty while another program holds it; throws IoError when it
  // cannot be had at all (a folder that may not be written).
  virtual std::unique_ptr<ChangeLock> LockChanges(const std::string& lockFile, int waitMs) = 0;
  // The folder of the program's own executable, ending in a backslash.
  virtual std::string ProgramFolder() const = 0;
  // The program's own executable, its full path.
  virtual std::string ProgramPath() const = 0;
  // The user's folder for temporary files, ending in a backslash.
  virtual std::string TempFolder() const = 0;
  // Drive letters present on the system, upper case, in order.
  virtual std::vector<char> Drives() const = 0;
  // Names of the subfolders of an existing folder, sorted as Explorer sorts them.
  virtual std::vector<std::string> Subfolders(const std::string& folder) const = 0;
};

}  // namespace platform
