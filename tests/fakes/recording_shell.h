#pragma once
// A shell that records the shortcuts it saves and the documents it opens.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/shell.h"

namespace fakes {

class MemoryFileSystem;

// A document opened (no parameters) or a program started.
struct OpenRequest {
  std::string file;
  std::string parameters;
  std::string folder;
};

class RecordingShell : public platform::Shell {
 public:
  std::unique_ptr<platform::ShellLink> CreateLink() override;
  // A link this shell saved, or one put into `links` by a test; empty for
  // any other file.
  std::optional<platform::Shortcut> ReadLink(const std::string& file) override {
    auto link = links.find(file);
    if (link == links.end()) return std::nullopt;
    return link->second;
  }
  std::string DesktopFolder() override { return desktop; }
  std::string LocalAppDataFolder() override { return localAppData; }
  std::vector<std::string> VirtualizedFolders() override { return virtualized; }
  platform::ShellResult OpenDocument(const std::string& file, const std::string& folder) override {
    opened.push_back({file, "", folder});
    return openResult;
  }
  platform::ShellResult Run(const std::string& program, const std::string& parameters,
                            const std::string& folder) override {
    opened.push_back({program, parameters, folder});
    return runResult;
  }
  std::string ProgramFilesFolder() override { return programFiles; }
  // Records the request; answers `elevatedResult`, and when done, runs
  // `elevatedRun` as the elevated program's work and takes its exit code.
  platform::ShellResult RunElevatedAndWait(const std::string& program,
                                           const std::string& parameters, const std::string& folder,
                                           int& exitCode) override {
    elevated.push_back({program, parameters, folder});
    if (!elevatedResult.ok()) return elevatedResult;
    exitCode = elevatedRun ? elevatedRun(parameters) : 0;
    return elevatedResult;
  }
  void PostProgress(const std::string& window, int percent) override {
    progressPosted.push_back({window, percent});
  }
  bool GameIsRunning() override { return gameRunning; }
  void NotifyAssociationsChanged() override { ++associationNotices; }

  std::string desktop = "C:\\Users\\player\\Desktop";
  std::string localAppData = "C:\\Users\\player\\AppData\\Local";
  std::string programFiles = "C:\\Program Files (x86)";
  platform::ShellResult elevatedResult;
  std::function<int(const std::string&)> elevatedRun;
  std::vector<OpenRequest> elevated;  // programs started elevated
  std::vector<std::pair<std::string, int>> progressPosted;
  std::vector<std::string> virtualized = {"C:\\Program Files", "C:\\Program Files (x86)",
                                          "C:\\Windows", "C:\\ProgramData"};
  platform::ShellResult openResult;
  platform::ShellResult runResult;
  // Saved links appear as files here too, when set.
  MemoryFileSystem* fileSystem = nullptr;
  bool linkObjectMissing = false;
  bool gameRunning = false;
  std::vector<std::string> refusedSaves;  // files whose save fails

  std::map<std::string, platform::Shortcut> links;  // by file, last save wins
  std::vector<std::string> saveOrder;
  std::vector<OpenRequest> opened;
  int associationNotices = 0;
};

}  // namespace fakes
