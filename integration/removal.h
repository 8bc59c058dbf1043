#pragma once
// Taking back what this program writes: both shortcuts, the Start Menu folder
// when it is left empty, and the saved-game association where it is still ours.
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/shell.h"

namespace integration {

struct RemovalReport {
  std::vector<std::string> removed;  // what was taken back
  std::vector<std::string> failed;   // ours, but it could not be removed
};

// Another program's association, or another value under the same keys, is
// never touched; keys are deleted only when left empty.
RemovalReport RemoveWhatWasWritten(platform::Shell& shell, platform::Registry& registry,
                                   platform::FileSystem& fs, platform::Log& log);

// Whether a value is the one this program writes under that key.
bool IsOurAssociationValue(const std::string& key, const std::string& value);

}  // namespace integration
