/*
 * Keeps a whole disk in memory as maps and sets indexed by folded full paths, so code written
 * against platform::FileSystem can run without a real one. Calls made by the program under test go
 * through Resolve, which makes a path full and follows links, and then Key, which folds its case;
 * set-up helpers such as AddFolder and AddFile use Key alone and so need full paths. Each file has
 * two copies of its bytes, the current ones and those that would survive a power cut, and only a
 * flush or a set-up call brings them together. Steps by which the program alters the disk first
 * ask Change, which numbers them and refuses them once the run is cut.
 */
#include "tests/fakes/memory_file_system.h"
#include "tests/fakes/bytes_file.h"

#include <algorithm>
#include <cctype>

#include "base/case_fold.h"
#include "base/natural_order.h"
#include "base/paths.h"
#include "platform/errors.h"

namespace fakes {

namespace {
// Windows error codes, thrown inside platform::IoError by SetWorkingFolder.
constexpr unsigned long kFileNotFound = 2;
constexpr unsigned long kAccessDenied = 5;
constexpr unsigned long kNotReady = 21;

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string Normalize(std::string path) {
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}
}  // namespace

MemoryFileSystem::MemoryFileSystem() { AddFolder("C:\\"); }

std::string MemoryFileSystem::Key(const std::string& path) {
  // Windows folds the case of every letter of a name, not only ASCII's.
  return base::FoldedName(Normalize(path));
}

// True if the change may go ahead. With cutAt 2, the calls that find changes at 0 and 1 pass; the
// third finds 2 and is refused, and the count of 3 then makes WasCut true for those that follow.
// Callers must ask before they touch any map, and after their other refusals, so that a refused
// call uses up no number.
bool MemoryFileSystem::Change() {
  bool cut = WasCut() || changes == cutAt;
  ++changes;
  return !cut;
}

// Walks files_ and not durable_, so a removed file stays removed, and a file created but never
// flushed comes back empty.
void MemoryFileSystem::LoseUnflushedWrites() {
  for (const std::string& file : files_) contents_[file] = durable_[file];
}

void MemoryFileSystem::AddLink(const std::string& path, const std::string& target) {
  AddFolder(base::TextBeforeLastBackslash(path));
  links_[Key(path)] = Normalize(target);
}

// Resolves only the parent and then looks up the last name as it stands. Resolving the whole path
// would follow the link itself and end at its target.
bool MemoryFileSystem::IsLink(const std::string& path) const {
  std::string full = Resolve(base::TextBeforeLastBackslash(path));
  return links_.count(Key(base::JoinPath(full, path.substr(path.rfind('\\') + 1)))) > 0;
}

std::string MemoryFileSystem::Resolve(const std::string& path) const {
  std::string full = ResolveNames(path);
  // Through a link, as the system goes: the rest is below its target.
  for (int depth = 0; depth < 8 && !links_.empty(); ++depth) {
    std::string key = Key(full);
    bool followed = false;
    // The added backslash limits the match to whole names: a link at C:\Games does not catch
    // C:\Games2.
    for (const auto& [link, target] : links_)
      if (key == link || key.rfind(link + "\\", 0) == 0) {
        // The length comes from the folded link but cuts the unfolded path, so this counts on
        // folding to keep a name's length.
        full = target + full.substr(link.size());
        followed = true;
        break;
      }
    if (!followed) break;
  }
  return full;
}

std::string MemoryFileSystem::ResolveNames(const std::string& path) const {
  // A bare drive is its root unless it is the working folder's drive: a
  // Windows process keeps no current folder per drive.
  if (path.size() == 2 && base::DriveLetter(path)) {
    if (base::DriveLetter(working_) == base::DriveLetter(path)) return working_;
    return path + "\\";
  }
  if (base::DriveLetter(path) && path.size() > 2 && path[2] == '\\') return Normalize(path);
  if (path.rfind("\\\\", 0) == 0) return Normalize(path);  // a network path
  // Must come after the network test, since those paths begin with a backslash too. With C:\Setup
  // as working folder, \Temp becomes C:\Temp.
  if (!path.empty() && path[0] == '\\') return working_.substr(0, 2) + Normalize(path);
  return Normalize(base::JoinPath(working_, path));
}

void MemoryFileSystem::AddFolder(const std::string& path) {
  std::vector<std::string> parts = base::SplitFolder(path);
  std::string current;
  for (const std::string& part : parts) {
    current = current.empty() ? part : base::JoinPath(current, part);
    // emplace leaves an existing folder alone, so the spelling it was first created with is the
    // one Subfolders reports.
    folders_.emplace(Key(current), current);
  }
  char drive = base::DriveLetter(path);
  // A drive already marked not ready stays so when folders are added to it.
  if (drive) drives_.emplace(drive, true);
}

void MemoryFileSystem::AddFile(const std::string& path) {
  AddFolder(base::TextBeforeLastBackslash(path));
  files_.insert(Key(path));
  // Reading contents_ with [] gives a new file its empty entry, while a file added again keeps its
  // bytes. Either way the durable copy matches, as if the file had long been on the disk.
  durable_[Key(path)] = contents_[Key(path)];
}

void MemoryFileSystem::RemoveFolder(const std::string& path) {
  std::string key = Key(path);
  for (auto it = folders_.begin(); it != folders_.end();)
    it = it->first.rfind(key, 0) == 0 ? folders_.erase(it) : std::next(it);
}

void MemoryFileSystem::SetDriveReady(char drive, bool ready) { drives_[drive] = ready; }

void MemoryFileSystem::SetLate(char drive, bool late) {
  if (late)
    late_.insert(drive);
  else
    late_.erase(drive);
}

// Without an onLookThread function, each question about a late drive is noted. The cast is needed
// because the queries that report here are const.
void MemoryFileSystem::NoteIfLate(const std::string& full) const {
  if (late_.count(base::DriveLetter(full)) && !(onLookThread && onLookThread()))
    const_cast<MemoryFileSystem*>(this)->askedWhileLate.push_back(full);
}

bool MemoryFileSystem::FolderExists(const std::string& path) const {
  NoteIfLate(Resolve(path));
  if (path.empty()) return false;
  std::string full = Resolve(path);
  auto drive = drives_.find(base::DriveLetter(full));
  // Network paths have no letter in drives_, so the readiness test is skipped for them. On a
  // lettered drive that is unknown or not ready, no folder exists, whatever folders_ holds.
  bool network = full.rfind("\\\\", 0) == 0;
  if (!network && (drive == drives_.end() || !drive->second)) return false;
  return folders_.count(Key(full)) > 0;
}

bool MemoryFileSystem::FileExists(const std::string& path) const {
  NoteIfLate(Resolve(path));
  return !path.empty() && files_.count(Key(Resolve(path))) > 0;
}

void MemoryFileSystem::SetWorkingFolder(const std::string& path) {
  std::string full = Resolve(path);
  NoteIfLate(full);
  auto drive = drives_.find(base::DriveLetter(full));
  // Tested before FolderExists, which is also false on such a drive and would turn the error into
  // file not found. working_ is set last, so a throw leaves the old folder in place.
  if (drive != drives_.end() && !drive->second) throw platform::IoError(kNotReady);
  if (!FolderExists(full)) throw platform::IoError(kFileNotFound);
  if (denied_.count(Key(full))) throw platform::IoError(kAccessDenied);
  working_ = full;
}

bool MemoryFileSystem::RemoveFile(const std::string& path) {
  std::string key = Key(Resolve(path));
  // As Windows: a read-only file is not deleted.
  if (files_.count(key) && (AttributesOf(path) & platform::kReadOnlyAttribute)) return false;
  for (const std::string& tail : removalsRefused)
    if (EndsWith(key, Key(tail))) return false;
  // The refusals above use up no change number. A path that names no file does use one, and then
  // returns false from the last line.
  if (!Change()) return false;
  contents_.erase(key);
  durable_.erase(key);
  attributes_.erase(key);
  return files_.erase(key) > 0;
}

std::optional<std::uint32_t> MemoryFileSystem::Attributes(const std::string& path) const {
  if (!FileExists(path)) return std::nullopt;
  return AttributesOf(path);
}

bool MemoryFileSystem::SetAttributes(const std::string& path, std::uint32_t attributes,
                                     std::string& why) {
  std::string key = Key(Resolve(path));
  if (!files_.count(key)) {
    why = "The system cannot find the file specified";
    return false;
  }
  if (!Change()) {
    why = "the program was cut off";
    return false;
  }
  // Zero removes the entry, so that attributes_ lists only files that have some.
  if (attributes)
    attributes_[key] = attributes;
  else
    attributes_.erase(key);
  return true;
}

std::map<std::string, std::uint32_t> MemoryFileSystem::AttributesBelow(
    const std::string& folder) const {
  std::map<std::string, std::uint32_t> below;
  std::string prefix = Key(folder) + "\\";
  for (const auto& [file, attributes] : attributes_)
    if (file.rfind(prefix, 0) == 0 && files_.count(file)) below[file] = attributes;
  return below;
}

namespace {

// Holds the lock for as long as the object lives: the key enters the set on construction and
// leaves it on destruction. It refers to the file system's own set, so it must be destroyed before
// the file system.
class MemoryChangeLock : public platform::ChangeLock {
 public:
  MemoryChangeLock(std::set<std::string>& held, std::string key)
      : held_(held), key_(std::move(key)) {
    held_.insert(key_);
  }
  ~MemoryChangeLock() override { held_.erase(key_); }

 private:
  std::set<std::string>& held_;
  std::string key_;
};

}  // namespace

std::unique_ptr<platform::ChangeLock> MemoryFileSystem::LockChanges(const std::string& lockFile,
                                                                    int waitMs) {
  std::string key = Key(Resolve(lockFile));
  // No time passes here: any positive wait runs onLockWait once, and the lock is then looked up
  // again. If the hook released it, the caller gets it; otherwise the result is null.
  if (locks_.count(key) && waitMs > 0 && onLockWait) onLockWait();
  if (locks_.count(key)) return nullptr;
  return std::make_unique<MemoryChangeLock>(locks_, key);
}

void MemoryFileSystem::AddFile(const std::string& path, std::string content) {
  AddFile(path);
  contents_[Key(path)] = content;
  durable_[Key(path)] = std::move(content);
}

std::string MemoryFileSystem::Content(const std::string& path) const {
  auto found = contents_.find(Key(Resolve(path)));
  return found == contents_.end() ? std::string() : found->second;
}

std::map<std::string, std::string> MemoryFileSystem::FilesBelow(const std::string& folder) const {
  std::map<std::string, std::string> below;
  std::string prefix = Key(folder) + "\\";
  for (const std::string& file : files_)
    if (file.rfind(prefix, 0) == 0) {
      auto content = contents_.find(file);
      below[file] = content == contents_.end() ? std::string() : content->second;
    }
  return below;
}

std::set<std::string> MemoryFileSystem::FoldersBelow(const std::string& folder) const {
  std::set<std::string> below;
  std::string prefix = Key(folder) + "\\";
  for (const auto& [key, name] : folders_)
    if (key.rfind(prefix, 0) == 0) below.insert(key);
  return below;
}

// Appends to the file's current bytes under the key it was created with. Its lifetime is what
// counts against maxOpenFiles, so Finish alone does not free a place, and a copy would upset the
// count.
class MemoryOutputFile : public platform::OutputFile {
 public:
  MemoryOutputFile(MemoryFileSystem& fs, std::string key, std::string fault)
      : fs_(fs), key_(std::move(key)), fault_(std::move(fault)) {
    ++fs_.openOutputFiles_;
  }
  ~MemoryOutputFile() override { --fs_.openOutputFiles_; }
  MemoryOutputFile(const MemoryOutputFile&) = delete;
  MemoryOutputFile& operator=(const MemoryOutputFile&) = delete;
  bool Write(const void* data, std::size_t size, std::string& why) override {
    // A file with a write fault fails before Change is asked, so such writes are not numbered.
    if (!fault_.empty() || !fs_.Change()) {
      why = fault_.empty() ? kGone : fault_;
      return false;
    }
    fs_.contents_[key_].append(static_cast<const char*>(data), size);
    return true;
  }
  bool Flush(std::string& why) override {
    if (!fs_.Change()) {
      why = kGone;
      return false;
    }
    // Copies the whole file, so one flush covers all the writes before it.
    fs_.durable_[key_] = fs_.contents_[key_];
    return true;
  }
  bool Finish(std::string& why) override {
    why = fault_;
    return fault_.empty() && !fs_.WasCut();
  }
  static constexpr const char* kGone = "the program was cut off";

 private:
  MemoryFileSystem& fs_;
  std::string key_;
  std::string fault_;
};

std::unique_ptr<base::InputFile> MemoryFileSystem::OpenForReading(const std::string& path,
                                                                  std::string& why) {
  std::string key = Key(Resolve(path));
  if (!files_.count(key)) {
    why = "The system cannot find the file specified";
    return nullptr;
  }
  for (const auto& [tail, text] : readFaults)
    if (EndsWith(key, Key(tail))) {
      why = text;
      return nullptr;
    }
  // The reader gets its own copy of the bytes; later writes, renames or removals do not reach it.
  return std::make_unique<BytesFile>(contents_[key]);
}

std::unique_ptr<platform::OutputFile> MemoryFileSystem::CreateNewFile(const std::string& path,
                                                                      std::string& why) {
  std::string full = Resolve(path);
  std::string key = Key(full);
  if (files_.count(key) || folders_.count(key)) {
    why = "The file exists";
    return nullptr;
  }
  if (!FolderExists(base::TextBeforeLastBackslash(full))) {
    why = "The system cannot find the path specified";
    return nullptr;
  }
  if (maxOpenFiles >= 0 && openOutputFiles_ >= maxOpenFiles) {
    why = "Too many open files";
    return nullptr;
  }
  if (!Change()) {
    why = "the program was cut off";
    return nullptr;
  }
  std::string fault;
  // A fault does not stop the creation: the empty file appears and its writes then fail, so the
  // caller has a leftover to deal with. If several tails match, the last in map order wins.
  for (const auto& [tail, text] : writeFaults)
    if (EndsWith(key, Key(tail))) fault = text;
  files_.insert(key);
  contents_[key].clear();
  durable_[key].clear();
  attributes_.erase(key);
  return std::make_unique<MemoryOutputFile>(*this, key, fault);
}

bool MemoryFileSystem::RenameFile(const std::string& from, const std::string& to,
                                  std::string& why) {
  std::string source = Key(Resolve(from)), target = Key(Resolve(to));
  // refuseRename receives folded full paths, not the caller's spelling. Its empty answer also
  // clears why.
  if (refuseRename && !(why = refuseRename(source, target)).empty()) return false;
  for (const std::string& tail : filesInUse)
    if (EndsWith(source, Key(tail)) || EndsWith(target, Key(tail))) {
      why = "The process cannot access the file because it is being used by another process";
      return false;
    }
  if (!files_.count(source) || files_.count(target) || folders_.count(target)) {
    why = files_.count(source) ? "Cannot create a file when that file already exists"
                               : "The system cannot find the file specified";
    return false;
  }
  if (!Change()) {
    why = "the program was cut off";
    return false;
  }
  files_.erase(source);
  files_.insert(target);
  contents_[target] = std::move(contents_[source]);
  contents_.erase(source);
  // The durable bytes move as they are, so renaming does not flush. If abc was written but not
  // flushed, the file holds abc under its new name and is empty after LoseUnflushedWrites.
  durable_[target] = std::move(durable_[source]);
  durable_.erase(source);
  auto attributes = attributes_.find(source);
  if (attributes != attributes_.end()) {
    attributes_[target] = attributes->second;
    attributes_.erase(source);
  }
  return true;
}

bool MemoryFileSystem::RemoveEmptyFolder(const std::string& path) {
  std::string key = Key(Resolve(path));
  if (!folders_.count(key)) return false;
  std::string prefix = key + "\\";
  for (const auto& [folder, name] : folders_)
    if (folder.rfind(prefix, 0) == 0) return false;
  for (const std::string& file : files_)
    if (file.rfind(prefix, 0) == 0) return false;
  if (!Change()) return false;
  folders_.erase(key);
  return true;
}

bool MemoryFileSystem::CreateFolder(const std::string& path) {
  std::string full = Resolve(path);
  // Makes one level only, so the parent must exist. The added backslash turns a parent of C: into
  // the root C:\, since a bare C: could mean the working folder. A refused folder still reports
  // true if it is already there.
  if (refused_.count(Key(full)) || !FolderExists(base::TextBeforeLastBackslash(full) + "\\"))
    return FolderExists(full);
  if (FolderExists(full)) return true;
  if (!Change()) return false;
  folders_.emplace(Key(full), full);
  return true;
}

std::vector<char> MemoryFileSystem::Drives() const {
  ++const_cast<MemoryFileSystem*>(this)->driveReads;
  std::vector<char> letters;
  // Drives that are not ready are listed too, in order of letter.
  for (const auto& [letter, ready] : drives_) letters.push_back(letter);
  return letters;
}

std::vector<std::string> MemoryFileSystem::Subfolders(const std::string& folder) const {
  ++const_cast<MemoryFileSystem*>(this)->subfolderReads;
  NoteIfLate(Resolve(folder));
  std::string prefix = Key(Resolve(folder));
  // Only a root still ends in a backslash at this point; other folders need one added.
  if (prefix.back() != '\\') prefix += '\\';
  std::vector<std::string> names;
  for (const auto& [key, name] : folders_) {
    if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) continue;
    // A further backslash means a deeper folder: below c:\, c:\music is kept and c:\music\new is
    // passed over.
    if (key.find('\\', prefix.size()) != std::string::npos) continue;
    names.push_back(name.substr(name.rfind('\\') + 1));
  }
  base::SortNatural(names);
  return names;
}

}  // namespace fakes
