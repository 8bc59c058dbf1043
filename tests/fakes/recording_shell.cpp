#include "tests/fakes/recording_shell.h"

#include <algorithm>

#include "platform/errors.h"
#include "tests/fakes/memory_file_system.h"

namespace fakes {

namespace {

class RecordingLink : public platform::ShellLink {
 public:
  explicit RecordingLink(RecordingShell& shell) : shell_(shell) {}
  void SetPath(const std::string& path) override { link_.path = path; }
  void SetWorkingDirectory(const std::string& folder) override { link_.workingDirectory = folder; }
  void SetArguments(const std::string& arguments) override { link_.arguments = arguments; }
  bool Save(const std::string& file) override {
    const auto& refused = shell_.refusedSaves;
    if (std::find(refused.begin(), refused.end(), file) != refused.end()) return false;
    shell_.links[file] = link_;
    if (shell_.fileSystem) shell_.fileSystem->AddFile(file);
    shell_.saveOrder.push_back(file);
    return true;
  }

 private:
  RecordingShell& shell_;
  SavedLink link_;
};

}  // namespace

std::unique_ptr<platform::ShellLink> RecordingShell::CreateLink() {
  if (linkObjectMissing) throw platform::OleError::FromCode(0x80040154u, "Class not registered");
  return std::make_unique<RecordingLink>(*this);
}

}  // namespace fakes
