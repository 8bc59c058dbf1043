/*
 * Turns the names callers give into full paths below folder_ and hands the work, with those paths,
 * to the wrapped fs_. Reach decides: an empty string from it means refused, which its callers turn
 * into false, null, an empty result or an exception. Reading has a second way in, ReadableOutside,
 * asked before Reach so that a permitted outside file is not refused and logged.
 */
#include "platform/root.h"

#include "base/case_fold.h"
#include "base/paths.h"
#include "base/texts.h"
#include "base/umod_package.h"
#include "platform/errors.h"

namespace platform {

// Trailing backslashes go, but a drive root keeps its own: "C:\Game\" becomes "C:\Game", while
// "C:\" has three characters and stays.
Root::Root(FileSystem& fs, Log& log, std::string folder, bool followLinks,
           std::vector<std::string> readable)
    : fs_(fs),
      log_(log),
      folder_(std::move(folder)),
      followLinks_(followLinks),
      readable_(std::move(readable)) {
  while (folder_.size() > 3 && folder_.back() == '\\') folder_.pop_back();
}

std::string Root::Inside(const std::string& name, std::string& why) const {
  return Reach(name, why);
}

namespace {

// Whether `name` is `folder` or below it, as Windows compares names; `rest`
// gets the part below. Compared at each backslash of the name as it is
// spelled: a letter and its capital may differ in length in UTF-8.
bool Below(const std::string& folder, const std::string& name, std::string& rest) {
  std::string root = base::FoldedName(folder);
  while (!root.empty() && root.back() == '\\') root.pop_back();
  // With folder "C:\Game", the name "c:\game\System\a.ini" is tried as "c:", then as "c:\game",
  // which matches and leaves "System\a.ini". "C:\Game2" does not match, because whole parts are
  // compared.
  for (std::size_t at = name.find('\\');; at = name.find('\\', at + 1)) {
    std::size_t end = at == std::string::npos ? name.size() : at;
    if (base::FoldedName(name.substr(0, end)) == root) {
      rest = end < name.size() ? name.substr(end + 1) : std::string();
      return true;
    }
    if (at == std::string::npos) return false;
  }
}

}  // namespace

std::string Root::Reach(const std::string& name, std::string& why, bool self) const {
  // A full path counts by its part below the root.
  std::string relative = name, below;
  if (Below(folder_, name, below)) {
    // Without `self` the root leaves an empty relative name, which is refused below; so the root
    // cannot be created, removed or renamed through this class.
    if (self && below.empty()) return folder_;
    relative = below;
  } else if (base::DriveLetter(name) || name.rfind("\\", 0) == 0 ||
             name.find(':') != std::string::npos) {
    // A full path elsewhere, or a name with a colon, is emptied to share the one refusal below.
    relative.clear();
  }
  std::string checked;
  // A name that the check would spell differently is refused, not corrected.
  if (relative.empty() || !base::SafeRelativeName(relative, checked) || checked != relative) {
    why = base::English(base::TextId::OutsideTheGame);
    log_.Write("refused \"" + name + "\": " + why);
    return std::string();
  }
  std::string full = base::JoinPath(folder_, relative);
  if (!followLinks_) {
    // Every part on the way, and the name itself.
    for (std::size_t at = folder_.size() + 1; at <= full.size(); ++at) {
      // Stops at each backslash and at the end: for "C:\Game\System\a.ini" it tests
      // "C:\Game\System", then the whole name. The root itself is not tested. The size comparison
      // comes first to keep the index in range.
      if (at < full.size() && full[at] != '\\') continue;
      std::string part = full.substr(0, at);
      if (fs_.IsLink(part)) {
        why = base::English(base::TextId::ThroughALink, {part});
        log_.Write("refused \"" + name + "\": " + why);
        return std::string();
      }
    }
  }
  return full;
}

// Drops only the reason; a refusal is still logged by Reach.
std::string Root::Quiet(const std::string& name, bool self) const {
  std::string why;
  return Reach(name, why, self);
}

bool Root::FolderExists(const std::string& path) const {
  std::string full = Quiet(path, true);
  return !full.empty() && fs_.FolderExists(full);
}

bool Root::FileExists(const std::string& path) const {
  if (ReadableOutside(path)) return fs_.FileExists(path);
  std::string full = Quiet(path);
  return !full.empty() && fs_.FileExists(full);
}

void Root::SetWorkingFolder(const std::string& path) {
  std::string full = Quiet(path, true);
  // There is no return value to carry a refusal, so it is thrown, before the working folder
  // changes.
  if (full.empty()) throw IoError(5);  // access denied
  fs_.SetWorkingFolder(full);
}

bool Root::CreateFolder(const std::string& path) {
  std::string full = Quiet(path);
  return !full.empty() && fs_.CreateFolder(full);
}

bool Root::RemoveFile(const std::string& path) {
  std::string full = Quiet(path);
  return !full.empty() && fs_.RemoveFile(full);
}

bool Root::RemoveEmptyFolder(const std::string& path) {
  std::string full = Quiet(path);
  return !full.empty() && fs_.RemoveEmptyFolder(full);
}

bool Root::DeleteAtRestart(const std::string& path, std::string& why) {
  std::string full = Quiet(path);
  // The caller gets this fixed text; the precise reason from Reach goes to the log only.
  if (full.empty()) why = "refused: outside the game's folder";
  return !full.empty() && fs_.DeleteAtRestart(full, why);
}

bool Root::ReadableOutside(const std::string& path) const {
  std::string below;
  if (!base::DriveLetter(path) && path.rfind("\\\\", 0) != 0) return false;  // a relative name
  // A path below the root is left to Reach, so its name and link checks still apply.
  if (Below(folder_, path, below)) return false;
  if (followLinks_) return true;
  // Whole paths are compared, so an entry admits that one file and nothing beneath it.
  for (const std::string& file : readable_)
    if (base::EqualNoCase(file, path)) return true;
  return false;
}

std::unique_ptr<base::InputFile> Root::OpenForReading(const std::string& path, std::string& why) {
  // What the player may read anyway, or the package beside the program.
  if (ReadableOutside(path)) return fs_.OpenForReading(path, why);
  std::string full = Reach(path, why);
  if (full.empty()) return nullptr;
  return fs_.OpenForReading(full, why);
}

std::unique_ptr<OutputFile> Root::CreateNewFile(const std::string& path, std::string& why) {
  std::string full = Reach(path, why);
  if (full.empty()) return nullptr;
  return fs_.CreateNewFile(full, why);
}

bool Root::RenameFile(const std::string& from, const std::string& to, std::string& why) {
  // Both ends must pass; if the source is refused, `why` speaks of it and the target is not looked
  // at.
  std::string source = Reach(from, why);
  if (source.empty()) return false;
  std::string target = Reach(to, why);
  return !target.empty() && fs_.RenameFile(source, target, why);
}

// Does not go through Reach, which refuses links when followLinks_ is off and so could never let
// this answer true.
bool Root::IsLink(const std::string& path) const {
  std::string below;
  return fs_.IsLink(Below(folder_, path, below) ? path : base::JoinPath(folder_, path));
}

std::optional<std::uint32_t> Root::Attributes(const std::string& path) const {
  std::string full = Quiet(path);
  if (full.empty()) return std::nullopt;
  return fs_.Attributes(full);
}

bool Root::SetAttributes(const std::string& path, std::uint32_t attributes, std::string& why) {
  std::string full = Reach(path, why);
  return !full.empty() && fs_.SetAttributes(full, attributes, why);
}

std::unique_ptr<ChangeLock> Root::LockChanges(const std::string& lockFile, int waitMs) {
  // `why` is declared first, so it already exists when Reach fills it.
  std::string why, full = Reach(lockFile, why);
  if (full.empty()) throw Error(why);
  return fs_.LockChanges(full, waitMs);
}

std::vector<std::string> Root::Subfolders(const std::string& folder) const {
  // The root itself may be listed, hence `self`.
  std::string full = Quiet(folder, true);
  return full.empty() ? std::vector<std::string>() : fs_.Subfolders(full);
}

}  // namespace platform
