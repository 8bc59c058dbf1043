/*
 * Takes path text apart and puts it together without touching the disk. Drive paths are recognised
 * by DriveLetter, on which the root test and the splitting rely.
 */
#include "platform/paths.h"

#include <cctype>

namespace platform {

char DriveLetter(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
    return static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
  return 0;
}

bool IsDriveRoot(const std::string& path) {
  return path.size() == 3 && DriveLetter(path) && path[2] == '\\';
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '\\') return folder + name;
  return folder + "\\" + name;
}

std::string TextBeforeLastBackslash(const std::string& path) {
  std::size_t slash = path.rfind('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string FolderPartWithBackslash(const std::string& path) {
  std::size_t slash = path.rfind('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::vector<std::string> SplitFolder(const std::string& folder) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  if (DriveLetter(folder)) {
    parts.push_back(folder.substr(0, 2) + "\\");
    // Skips the backslash already put into the root part; C:Games has none, so its names start at
    // 2.
    start = folder.size() > 2 && folder[2] == '\\' ? 3 : 2;
  } else if (folder.rfind("\\\\", 0) == 0) {
    // \\server\share is one root.
    std::size_t share = folder.find('\\', 2);
    // For \\server\share\x the search from past the second name finds the backslash at 14, so the
    // root is \\server\share and the names start at 15. With no further backslash the whole text
    // is the root.
    std::size_t end = share == std::string::npos ? std::string::npos : folder.find('\\', share + 1);
    parts.push_back(folder.substr(0, end));
    start = end == std::string::npos ? folder.size() : end + 1;
  }
  while (start < folder.size()) {
    std::size_t slash = folder.find('\\', start);
    if (slash == std::string::npos) slash = folder.size();
    // Doubled or trailing backslashes leave empty pieces, which are dropped.
    if (slash > start) parts.push_back(folder.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

}  // namespace platform
