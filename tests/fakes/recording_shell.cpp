/*
 * Saves shortcuts into the shell's own records: each link object writes through to the
 * RecordingShell that made it, which must outlive it.
 */
#include "tests/fakes/recording_shell.h"

#include <algorithm>

#include "platform/errors.h"
#include "tests/fakes/memory_file_system.h"

namespace fakes {

namespace {

class RecordingLink : public platform::ShellLink {
 public:
  explicit RecordingLink(RecordingShell& shell) : shell_(shell) {}
  platform::ShellResult Save(const std::string& file, const platform::Shortcut& shortcut) override {
    const auto& refused = shell_.refusedSaves;
    // A refused save leaves no trace in the records or the file system. Names must match exactly,
    // case included.
    if (std::find(refused.begin(), refused.end(), file) != refused.end())
      return {platform::ShellResult::Status::Failed, "Access is denied"};
    shell_.links[file] = shortcut;
    if (shell_.fileSystem) shell_.fileSystem->AddFile(file);
    // A file saved twice is listed twice here.
    shell_.saveOrder.push_back(file);
    return {};
  }

 private:
  RecordingShell& shell_;
};

}  // namespace

std::unique_ptr<platform::ShellLink> RecordingShell::CreateLink() {
  if (linkObjectMissing) throw platform::OleError::FromCode(0x80040154u, "Class not registered");
  return std::make_unique<RecordingLink>(*this);
}

}  // namespace fakes
