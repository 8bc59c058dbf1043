#pragma once
// A case-insensitive file system with drive letters and drives that cannot be
// entered. Like a Windows process, it keeps one current folder, not one per drive.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace fakes {

class MemoryFileSystem : public platform::FileSystem {
 public:
  MemoryFileSystem();

  // Creates the folder and its ancestors; adds the drive when new.
  void AddFolder(const std::string& path);
  void AddFile(const std::string& path);
  void AddFile(const std::string& path, std::string content);
  // A file's attributes, as a player or a CD leaves them (read-only...).
  void SetAttributesOf(const std::string& path, std::uint32_t attributes) {
    attributes_[Key(Resolve(path))] = attributes;
  }
  std::uint32_t AttributesOf(const std::string& path) const {
    auto found = attributes_.find(Key(Resolve(path)));
    return found == attributes_.end() ? 0 : found->second;
  }
  // A link (a junction) at `path` to the folder `target`: what is reached
  // through it is the target's.
  void AddLink(const std::string& path, const std::string& target);
  // Every file below `folder` that has attributes, by full path in lower case.
  std::map<std::string, std::uint32_t> AttributesBelow(const std::string& folder) const;
  // Runs while a caller waits for a change lock another holds (the holder
  // may let go in it).
  std::function<void()> onLockWait;
  bool Locked(const std::string& lockFile) const { return locks_.count(Key(lockFile)) > 0; }
  // A file's content; empty for a file added without one.
  std::string Content(const std::string& path) const;
  // Every file below `folder`, with its content, by full path in lower case.
  std::map<std::string, std::string> FilesBelow(const std::string& folder) const;
  // Every folder below `folder`, by full path in lower case.
  std::set<std::string> FoldersBelow(const std::string& folder) const;
  // Writing a file whose name ends so fails with `why` (a full disk, a
  // refusal); renaming a file whose name ends so fails as a file in use does.
  std::map<std::string, std::string> writeFaults;
  // Opening a file whose name ends so for reading fails with `why`.
  std::map<std::string, std::string> readFaults;
  std::set<std::string> filesInUse;
  // The most files open for writing at once, as a process's handle limit
  // bounds them (-1: no bound); past it CreateNewFile fails.
  int maxOpenFiles = -1;
  int OpenOutputFiles() const { return openOutputFiles_; }
  // Files whose name ends so cannot be deleted (held open by another program).
  std::set<std::string> removalsRefused;
  // Renames refused one by one: the system's words, or empty to let it be.
  std::function<std::string(const std::string& from, const std::string& to)> refuseRename;

  // A program killed, or a power cut, at a chosen moment: the call that
  // changes the disk numbered `cutAt` (from 0, counting every folder made or
  // removed, file made, written, flushed, renamed or removed) and every later
  // one fail and change nothing, as if the program was gone. `changes`
  // counts those calls as they come.
  int cutAt = -1;
  int changes = 0;
  bool WasCut() const { return cutAt >= 0 && changes > cutAt; }
  // What a power cut loses on top: every file holds only what was flushed
  // (what was there before it was made, renamed and removed stays so).
  void LoseUnflushedWrites();
  // The system has written back all it held: what is there survives.
  void SettleWrites() { durable_ = contents_; }
  // The next run: the disk answers again.
  void Resume() { cutAt = -1; }
  void RemoveFolder(const std::string& path);
  void SetDriveReady(char drive, bool ready);
  // A drive that answers late (a share whose server is gone): it answers
  // looks away from the window's thread; whatever the window's thread asks
  // of it while it is late is noted, as that would have frozen the window.
  void SetLate(char drive, bool late);
  std::function<bool()> onLookThread;  // whether the caller is a look
  std::vector<std::string> askedWhileLate;
  void SetProgramFolder(const std::string& folder) { programFolder_ = folder; }
  // Folders that CreateFolder refuses.
  void RefuseCreate(const std::string& path) { refused_.insert(Key(path)); }
  // An existing folder that cannot be entered ("File access denied").
  void DenyEntry(const std::string& path, bool denied = true) {
    if (denied)
      denied_.insert(Key(path));
    else
      denied_.erase(Key(path));
  }

  bool FolderExists(const std::string& path) const override;
  bool FileExists(const std::string& path) const override;
  void SetWorkingFolder(const std::string& path) override;
  std::string WorkingFolder() const override { return working_; }
  bool CreateFolder(const std::string& path) override;
  bool RemoveFile(const std::string& path) override;
  bool RemoveEmptyFolder(const std::string& path) override;
  // Recorded in `deletedAtRestart`; refused unless `administrator`.
  bool DeleteAtRestart(const std::string& path, std::string& why) override {
    if (!administrator) {
      why = "Access is denied.";
      return false;
    }
    deletedAtRestart.push_back(path);
    return true;
  }
  bool administrator = true;
  std::vector<std::string> deletedAtRestart;
  std::string ProgramFolder() const override { return programFolder_; }
  std::string ProgramPath() const override { return programFolder_ + programName; }
  std::string TempFolder() const override { return "C:\\Users\\player\\AppData\\Local\\Temp\\"; }
  std::string programName = "InstallOstvane.exe";
  std::vector<char> Drives() const override;
  std::vector<std::string> Subfolders(const std::string& folder) const override;
  std::unique_ptr<base::InputFile> OpenForReading(const std::string& path,
                                                  std::string& why) override;
  std::unique_ptr<platform::OutputFile> CreateNewFile(const std::string& path,
                                                      std::string& why) override;
  bool RenameFile(const std::string& from, const std::string& to, std::string& why) override;
  bool IsLink(const std::string& path) const override;
  std::optional<std::uint32_t> Attributes(const std::string& path) const override;
  bool SetAttributes(const std::string& path, std::uint32_t attributes, std::string& why) override;
  std::unique_ptr<platform::ChangeLock> LockChanges(const std::string& lockFile,
                                                    int waitMs) override;

  int subfolderReads = 0;
  int driveReads = 0;

 private:
  std::string Resolve(const std::string& path) const;
  std::string ResolveNames(const std::string& path) const;
  static std::string Key(const std::string& path);

  std::map<std::string, std::string> folders_;  // key -> name as created
  friend class MemoryOutputFile;
  int openOutputFiles_ = 0;  // MemoryOutputFile objects alive
  std::set<std::string> files_;
  std::map<std::string, std::string> contents_;      // key -> bytes
  std::map<std::string, std::string> durable_;       // key -> bytes that survive a power cut
  std::map<std::string, std::uint32_t> attributes_;  // key -> attributes other than none
  std::set<std::string> locks_;                      // keys of the lock files held
  std::map<std::string, std::string> links_;  // key of the link -> the full path of its target
  bool Change();                              // counts a change; false once the run is cut
  std::set<std::string> refused_;
  std::set<std::string> denied_;
  void NoteIfLate(const std::string& full) const;
  std::map<char, bool> drives_;  // letter -> ready
  std::set<char> late_;
  std::string working_ = "C:\\";
  std::string programFolder_ = "C:\\Setup\\";
};

}  // namespace fakes
