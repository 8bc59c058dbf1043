#pragma once
// A shell that records the shortcuts it saves and the documents it opens.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/shell.h"

namespace fakes {

struct SavedLink {
  std::string path;
  std::string workingDirectory;
  std::string arguments;
};

struct OpenRequest {
  std::string file;
  std::string folder;
};

class RecordingShell : public platform::Shell {
 public:
  std::unique_ptr<platform::ShellLink> CreateLink() override;
  std::string DesktopFolder() override { return desktop; }
  bool OpenDocument(const std::string& file, const std::string& folder) override {
    opened.push_back({file, folder});
    return openSucceeds;
  }
  void NotifyAssociationsChanged() override { ++associationNotices; }

  std::string desktop = "C:\\Users\\player\\Desktop";
  bool openSucceeds = true;
  bool linkObjectMissing = false;
  std::vector<std::string> refusedSaves;  // files whose save fails

  std::map<std::string, SavedLink> links;  // by file, last save wins
  std::vector<std::string> saveOrder;
  std::vector<OpenRequest> opened;
  int associationNotices = 0;
};

}  // namespace fakes
