/*
 * Answers questions about files and folders and changes them through Win32, taking and returning
 * paths as UTF-8. Methods with a why parameter fill it with the failure's text when they return
 * false or null; SetWorkingFolder and LockChanges throw IoError instead. The class holds no state
 * of its own: open files and the lock live in the objects handed out.
 */
#pragma once
#include "platform/file_system.h"

namespace platform::win32 {

class Win32FileSystem : public platform::FileSystem {
 public:
  bool FolderExists(const std::string& path) const override;
  bool FileExists(const std::string& path) const override;
  void SetWorkingFolder(const std::string& path) override;
  std::string WorkingFolder() const override;
  // Also true when the folder was there already; a missing parent makes it fail.
  bool CreateFolder(const std::string& path) override;
  bool RemoveFile(const std::string& path) override;
  bool RemoveEmptyFolder(const std::string& path) override;
  bool DeleteAtRestart(const std::string& path, std::string& why) override;
  std::unique_ptr<base::InputFile> OpenForReading(const std::string& path,
                                                  std::string& why) override;
  std::unique_ptr<platform::OutputFile> CreateNewFile(const std::string& path,
                                                      std::string& why) override;
  bool RenameFile(const std::string& from, const std::string& to, std::string& why) override;
  bool IsLink(const std::string& path) const override;
  std::optional<std::uint32_t> Attributes(const std::string& path) const override;
  bool SetAttributes(const std::string& path, std::uint32_t attributes, std::string& why) override;
  // Null only when another holder kept the lock past the wait; destroying the result releases it.
  std::unique_ptr<platform::ChangeLock> LockChanges(const std::string& lockFile,
                                                    int waitMs) override;
  std::string ProgramFolder() const override;
  std::string ProgramPath() const override;
  std::string TempFolder() const override;
  std::vector<char> Drives() const override;
  std::vector<std::string> Subfolders(const std::string& folder) const override;
};

}  // namespace platform::win32
