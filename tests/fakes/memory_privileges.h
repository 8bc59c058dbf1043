#pragma once
// Rights held in memory: whether the process is elevated, and the folders
// the player's own token may change.
#include <optional>
#include <set>
#include <string>

#include "base/case_fold.h"
#include "platform/errors.h"
#include "platform/privileges.h"
#include "tests/fakes/memory_file_system.h"

namespace fakes {

class MemoryPrivileges : public platform::Privileges {
 public:
  bool Elevated() override { return elevated; }
  // As the real one: a folder missing from `fileSystem` (when given) is a
  // failure, not a "no"; names compare as Windows compares them.
  bool PlayerMayChange(const std::string& folder) override {
    if (failure) throw platform::IoError(*failure);
    if (fileSystem && !fileSystem->FolderExists(folder)) throw platform::IoError(3);
    return changeable_.count(Key(folder)) != 0;
  }
  void PlayerMay(const std::string& folder) { changeable_.insert(Key(folder)); }

  bool elevated = false;
  // What every question about a folder fails with (a system error code).
  std::optional<unsigned long> failure;
  const MemoryFileSystem* fileSystem = nullptr;

 private:
  static std::string Key(std::string folder) {
    while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
    return base::FoldedName(folder);
  }
  std::set<std::string> changeable_;
};

}  // namespace fakes
