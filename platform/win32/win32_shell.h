#pragma once
#include <windows.h>

#include "platform/shell.h"

namespace platform::win32 {

// The message an elevated part of the program posts to the window that
// started it, with the per cent done in wParam.
UINT ProgressMessage();

class Win32Shell : public platform::Shell {
 public:
  // The window that owns what the shell shows when it opens a document.
  void SetOwner(HWND owner) { owner_ = owner; }

  std::unique_ptr<platform::ShellLink> CreateLink() override;
  std::optional<platform::Shortcut> ReadLink(const std::string& file) override;
  std::string DesktopFolder() override;
  std::string LocalAppDataFolder() override;
  std::vector<std::string> VirtualizedFolders() override;
  platform::ShellResult OpenDocument(const std::string& file, const std::string& folder) override;
  platform::ShellResult Run(const std::string& program, const std::string& parameters,
                            const std::string& folder) override;
  std::string ProgramFilesFolder() override;
  void PostProgress(const std::string& window, int percent) override;
  platform::ShellResult RunElevatedAndWait(const std::string& program,
                                           const std::string& parameters, const std::string& folder,
                                           int& exitCode) override;
  bool GameIsRunning() override;
  void NotifyAssociationsChanged() override;

 private:
  HWND owner_ = nullptr;
};

// The system's text for an error code; empty when it has none.
std::string SystemErrorText(DWORD code);

}  // namespace platform::win32
