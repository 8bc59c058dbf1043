#include "tests/fakes/memory_file_system.h"

#include <algorithm>
#include <cctype>

#include "platform/errors.h"
#include "platform/paths.h"

namespace fakes {

namespace {
constexpr unsigned long kFileNotFound = 2;
constexpr unsigned long kAccessDenied = 5;
constexpr unsigned long kNotReady = 21;

std::string Normalize(std::string path) {
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}
}  // namespace

MemoryFileSystem::MemoryFileSystem() { AddFolder("C:\\"); }

std::string MemoryFileSystem::Key(const std::string& path) {
  std::string key = Normalize(path);
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

std::string MemoryFileSystem::Resolve(const std::string& path) const {
  if (path.size() == 2 && platform::DriveLetter(path)) {
    auto current = driveCurrent_.find(platform::DriveLetter(path));
    return current != driveCurrent_.end() ? current->second : path + "\\";
  }
  if (platform::DriveLetter(path) && path.size() > 2 && path[2] == '\\') return Normalize(path);
  if (!path.empty() && path[0] == '\\') return working_.substr(0, 2) + Normalize(path);
  return Normalize(platform::JoinPath(working_, path));
}

void MemoryFileSystem::AddFolder(const std::string& path) {
  std::vector<std::string> parts = platform::SplitFolder(path);
  std::string current;
  for (const std::string& part : parts) {
    current = current.empty() ? part : platform::JoinPath(current, part);
    folders_.emplace(Key(current), current);
  }
  char drive = platform::DriveLetter(path);
  if (drive) drives_.emplace(drive, true);
}

void MemoryFileSystem::AddFile(const std::string& path) {
  AddFolder(platform::TextBeforeLastBackslash(path));
  files_.insert(Key(path));
}

void MemoryFileSystem::RemoveFolder(const std::string& path) {
  std::string key = Key(path);
  for (auto it = folders_.begin(); it != folders_.end();)
    it = it->first.rfind(key, 0) == 0 ? folders_.erase(it) : std::next(it);
}

void MemoryFileSystem::SetDriveReady(char drive, bool ready) { drives_[drive] = ready; }

bool MemoryFileSystem::FolderExists(const std::string& path) const {
  if (path.empty()) return false;
  std::string full = Resolve(path);
  auto drive = drives_.find(platform::DriveLetter(full));
  if (drive == drives_.end() || !drive->second) return false;
  return folders_.count(Key(full)) > 0;
}

bool MemoryFileSystem::FileExists(const std::string& path) const {
  return !path.empty() && files_.count(Key(Resolve(path))) > 0;
}

void MemoryFileSystem::SetWorkingFolder(const std::string& path) {
  std::string full = Resolve(path);
  auto drive = drives_.find(platform::DriveLetter(full));
  if (drive != drives_.end() && !drive->second) throw platform::IoError(kNotReady);
  if (!FolderExists(full)) throw platform::IoError(kFileNotFound);
  if (denied_.count(Key(full))) throw platform::IoError(kAccessDenied);
  working_ = full;
  driveCurrent_[platform::DriveLetter(full)] = full;
}

bool MemoryFileSystem::CreateFolder(const std::string& path) {
  std::string full = Resolve(path);
  if (refused_.count(Key(full)) || !FolderExists(platform::TextBeforeLastBackslash(full) + "\\"))
    return FolderExists(full);
  folders_.emplace(Key(full), full);
  return true;
}

std::vector<char> MemoryFileSystem::Drives() const {
  std::vector<char> letters;
  for (const auto& [letter, ready] : drives_) letters.push_back(letter);
  return letters;
}

std::vector<std::string> MemoryFileSystem::Subfolders(const std::string& folder) const {
  ++const_cast<MemoryFileSystem*>(this)->subfolderReads;
  std::string prefix = Key(Resolve(folder));
  if (prefix.back() != '\\') prefix += '\\';
  std::vector<std::string> names;
  for (const auto& [key, name] : folders_) {
    if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) continue;
    if (key.find('\\', prefix.size()) != std::string::npos) continue;
    names.push_back(name.substr(name.rfind('\\') + 1));
  }
  std::sort(names.begin(), names.end(), NaturalLess);
  return names;
}

bool NaturalLess(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    unsigned char ca = a[i], cb = b[j];
    if (std::isdigit(ca) && std::isdigit(cb)) {
      std::size_t ei = i, ej = j;
      while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
      while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
      std::string na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
      na.erase(0, std::min(na.find_first_not_of('0'), na.size()));
      nb.erase(0, std::min(nb.find_first_not_of('0'), nb.size()));
      if (na.size() != nb.size()) return na.size() < nb.size();
      if (na != nb) return na < nb;
      i = ei;
      j = ej;
      continue;
    }
    int la = std::tolower(ca), lb = std::tolower(cb);
    if (la != lb) return la < lb;
    ++i;
    ++j;
  }
  return a.size() - i < b.size() - j;
}

}  // namespace fakes
