#pragma once
// Shortcuts read back through the shell's own link object, and copies kept
// for scripts/check-shortcuts (lnkinfo, a reader that shares nothing with Wine).
#include <string>

namespace driver {

struct LinkFields {
  std::string path, workingDirectory, arguments;
};

// Needs COM on the calling thread; empty fields when the file is no link.
LinkFields ReadLink(const std::string& file);

// A shortcut as a player or another program makes one; needs COM too.
void WriteLink(const std::string& file, const LinkFields& fields);

// Copies `link` as <name>.lnk into $OSTVANE_ARTIFACTS with what it should hold.
void KeepForLnkinfo(const std::string& link, const std::string& name, const LinkFields& expected);

}  // namespace driver
