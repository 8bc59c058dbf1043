#pragma once
// The file system as the wizard relies on it. Paths are UTF-8 with backslashes.
#include <string>
#include <vector>

namespace platform {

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
  // The folder of the program's own executable, ending in a backslash.
  virtual std::string ProgramFolder() const = 0;
  // Drive letters present on the system, upper case, in order.
  virtual std::vector<char> Drives() const = 0;
  // Names of the subfolders of an existing folder, sorted as Explorer sorts them.
  virtual std::vector<std::string> Subfolders(const std::string& folder) const = 0;
};

}  // namespace platform
