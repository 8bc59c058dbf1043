#pragma once
// Path text as the wizard handles it: backslashes, no trailing backslash but
// at a drive root (C:\).
#include <string>
#include <vector>

namespace base {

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

// `path` as a full path, read against `folder` (a full path) the way Windows
// reads a path typed in a folder: relative (UT, .\UT, ..\UT), from the
// drive's root (\Games\UT), or a drive's current folder (C:UT, only on
// the folder's own drive). Forward slashes count as backslashes; . and ..
// are resolved, never above the root; a trailing backslash goes but at a
// root. Empty when it cannot be read so: empty, a drive-relative path on
// another drive, a UNC path without its share.
std::string AbsolutePath(const std::string& path, const std::string& folder);

}  // namespace base
