#pragma once
// A game's folder as the one way into it, as Go's os.Root: every name below
// it is checked before the system sees it, so nothing that a journal, a
// record or a package names can reach outside the folder asked for.
//
// It is a FileSystem of its own: a name relative to the root, or a full path
// below it, is let through when each of its parts is a plain name (no "..",
// drive, colon, device, short-name alias such as SYSTEM~1, trailing dot);
// anything else is refused and logged, and so is a change outside the root.
// Without `followLinks` (an elevated run), a link below the root (a
// junction, a symbolic link) is not gone through either: whatever a standard
// process planted in the folder leads nowhere.
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/log.h"

namespace platform {

class Root : public FileSystem {
 public:
  // `readable`: files outside the root that may still be read (the package
  // beside the program). With `followLinks`, any file outside may be read,
  // as the player could read it.
  Root(FileSystem& fs, Log& log, std::string folder, bool followLinks,
       std::vector<std::string> readable = {});

  const std::string& folder() const { return folder_; }
  // The full path of `name`; empty, with the reason in English, when it may
  // not be reached.
  std::string Inside(const std::string& name, std::string& why) const;

  bool MayReach(const std::string& path) const override { return !Quiet(path).empty(); }
  bool FolderExists(const std::string& path) const override;
  bool FileExists(const std::string& path) const override;
  void SetWorkingFolder(const std::string& path) override;
  std::string WorkingFolder() const override { return fs_.WorkingFolder(); }
  bool CreateFolder(const std::string& path) override;
  bool RemoveFile(const std::string& path) override;
  bool RemoveEmptyFolder(const std::string& path) override;
  bool DeleteAtRestart(const std::string& path, std::string& why) override;
  std::unique_ptr<base::InputFile> OpenForReading(const std::string& path,
                                                  std::string& why) override;
  std::unique_ptr<OutputFile> CreateNewFile(const std::string& path, std::string& why) override;
  bool RenameFile(const std::string& from, const std::string& to, std::string& why) override;
  bool IsLink(const std::string& path) const override;
  std::optional<std::uint32_t> Attributes(const std::string& path) const override;
  bool SetAttributes(const std::string& path, std::uint32_t attributes, std::string& why) override;
  std::unique_ptr<ChangeLock> LockChanges(const std::string& lockFile, int waitMs) override;
  std::string ProgramFolder() const override { return fs_.ProgramFolder(); }
  std::string ProgramPath() const override { return fs_.ProgramPath(); }
  std::string TempFolder() const override { return fs_.TempFolder(); }
  std::vector<char> Drives() const override { return fs_.Drives(); }
  std::vector<std::string> Subfolders(const std::string& folder) const override;

 private:
  // The root itself counts as inside for looking at it (`self`).
  std::string Reach(const std::string& name, std::string& why, bool self = false) const;
  std::string Quiet(const std::string& name, bool self = false) const;
  // A full path outside the root that may still be looked at and read.
  bool ReadableOutside(const std::string& path) const;

  FileSystem& fs_;
  Log& log_;
  std::string folder_;
  bool followLinks_;
  std::vector<std::string> readable_;
};

}  // namespace platform
