/*
 * Takes Windows path text apart and puts it together, working on the characters alone and never
 * asking the disk. AbsolutePath turns typed text into a full path: it makes one long path from the
 * text and the folder, finds its root with RootOf, then resolves the rest part by part.
 * DriveLetter's answer also decides, in the splitting and root code, between a drive path and a
 * UNC one.
 */
#include "base/paths.h"

#include <cctype>

namespace base {

char DriveLetter(const std::string& path) {
  // The casts matter: std::isalpha and std::toupper are undefined for negative char values, which
  // bytes above 127 can be.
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
    start = folder.size() > 2 && folder[2] == '\\' ? 3 : 2;
  } else if (folder.rfind("\\\\", 0) == 0) {
    // \\server\share is one root.
    std::size_t share = folder.find('\\', 2);
    std::size_t end = share == std::string::npos ? std::string::npos : folder.find('\\', share + 1);
    parts.push_back(folder.substr(0, end));
    start = end == std::string::npos ? folder.size() : end + 1;
  }
  while (start < folder.size()) {
    std::size_t slash = folder.find('\\', start);
    if (slash == std::string::npos) slash = folder.size();
    // A doubled or trailing backslash gives an empty part, which is dropped.
    if (slash > start) parts.push_back(folder.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

}  // namespace base

namespace base {

namespace {

// The root of a full path, "C:\" or "\\server\share", and where the rest
// starts; empty when the path is not a full one.
std::string RootOf(const std::string& path, std::size_t& rest) {
  if (DriveLetter(path) && path.size() >= 3 && path[2] == '\\') {
    rest = 3;
    return path.substr(0, 3);
  }
  if (path.size() < 3 || path[0] != '\\' || path[1] != '\\') return std::string();
  std::size_t server = path.find('\\', 2);
  if (server == std::string::npos || server == 2) return std::string();
  std::size_t share = path.find('\\', server + 1);
  if (share == std::string::npos) share = path.size();
  if (share == server + 1) return std::string();
  // For a share, rest stands at the backslash after it or at the text's end; for a drive it is
  // past the backslash. It is left unchanged when no root is found.
  rest = share;
  return path.substr(0, share);
}

}  // namespace

std::string AbsolutePath(const std::string& typed, const std::string& folder) {
  std::string path = typed;
  for (char& c : path)
    if (c == '/') c = '\\';
  std::size_t rest = 0;
  std::string folderRoot = RootOf(folder, rest);
  std::string full;
  if (path.empty()) return std::string();
  if (!RootOf(path, rest).empty()) {
    full = path;
  } else if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    return std::string();  // a server without its share
  } else if (DriveLetter(path)) {
    // C:UT is the drive's current folder; only the folder's drive has one known here.
    if (folderRoot.empty() || DriveLetter(path) != DriveLetter(folder)) return std::string();
    full = folder + "\\" + path.substr(2);
  } else if (path[0] == '\\') {
    if (folderRoot.empty()) return std::string();
    full = folderRoot + path;
  } else {
    if (folderRoot.empty()) return std::string();
    full = folder + "\\" + path;
  }

  std::string root = RootOf(full, rest);
  std::vector<std::string> parts;
  std::size_t start = rest;
  // With C:\Games\UT and ..\Maps, the parts run Games, UT, then .. takes UT off and Maps goes on:
  // C:\Games\Maps.
  while (start <= full.size()) {
    std::size_t end = full.find('\\', start);
    if (end == std::string::npos) end = full.size();
    std::string part = full.substr(start, end - start);
    if (part == "..") {
      // A .. with nothing left to take off is dropped, so the root stays.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string result = root;
  for (const std::string& part : parts) result = JoinPath(result, part);
  return result;
}

}  // namespace base
