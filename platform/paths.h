#pragma once
// Path text as the wizard handles it: backslashes, no trailing backslash but
// at a drive root (C:\).
#include <string>
#include <vector>

namespace platform {

// The drive letter of a path such as C:\x or c:, upper case; 0 when none.
char DriveLetter(const std::string& path);
bool IsDriveRoot(const std::string& path);
// `folder` + "\" + `name`, with no second backslash after a drive root.
std::string JoinPath(const std::string& folder, const std::string& name);
// The text before the last backslash (C:\Games\UT -> C:\Games, C:\ -> C:);
// empty when there is no backslash.
std::string TextBeforeLastBackslash(const std::string& path);
// Everything up to the last backslash, the backslash kept (C:\a\b.exe -> C:\a\).
std::string FolderPartWithBackslash(const std::string& path);
// The folder's components from the root: C:\Games\UT -> {C:\, Games, UT}.
std::vector<std::string> SplitFolder(const std::string& folder);

}  // namespace platform
