#pragma once
// What a program's own file says of how Windows runs it: whether it is a
// 64-bit program, and its manifest (the RT_MANIFEST resource Windows reads
// when it starts the program). The file is the player's, or anyone's: every
// offset, count and size is checked against the file before it is used.
#include <string>
#include <string_view>

#include "base/input_file.h"

namespace base {

struct ProgramManifest {
  bool readable = false;  // a PE file whose headers (and resources, if any) could be walked
  bool is64 = false;      // PE32+
  bool hasManifest = false;
  std::string manifest;  // the resource's bytes, as in the file
  std::string fault;     // when not readable: what is wrong, in English
};

// The largest manifest read; a larger one counts as damaged.
inline constexpr std::size_t kMaxManifestSize = 64 * 1024;

// Reads the headers and the resource of type RT_MANIFEST and id 1, the one
// Windows takes for a program, in any language (the first).
ProgramManifest ReadProgramManifest(InputFile& file);

// Whether a manifest asks for an execution level (trustInfo's
// requestedExecutionLevel): Windows then never virtualizes the program.
// UTF-8 and UTF-16 manifests alike.
bool RequestsExecutionLevel(std::string_view manifest);

}  // namespace base
