#pragma once
// Rights held in memory: whether the process is elevated, and the folders
// the player's own token may not change (any other it may).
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
    std::string key = Key(folder);
    for (const std::string& refused : protected_)
      if (key == refused || key.rfind(refused + "\\", 0) == 0) return false;
    return true;
  }
  // The folder and all below it are the administrators' only.
  void Protect(const std::string& folder) { protected_.insert(Key(folder)); }

  bool elevated = false;
  // What every question about a folder fails with (a system error code).
  std::optional<unsigned long> failure;
  const MemoryFileSystem* fileSystem = nullptr;

 private:
  static std::string Key(std::string folder) {
    while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
    return base::FoldedName(folder);
  }
  std::set<std::string> protected_;
};

}  // namespace fakes
