/*
 * Shows the path to one folder and its subfolders as a flat list, and moves the process's working
 * folder along with it. Opening an entry or changing drive ends in SetDirectory, which enters the
 * folder, takes its path back from the file system and rebuilds the entries. Until something asks
 * for the entries, only the path is known.
 */
#include "platform/controls/directory_list_box.h"

#include <cctype>

#include "platform/paths.h"

namespace platform {

namespace {

bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

DirectoryListBox::DirectoryListBox(FileSystem& fs) : fs_(fs), directory_(fs.WorkingFolder()) {}

DirectoryListBox& DirectoryListBox::Read() const {
  // Reading fills in what was there all along: nobody has seen it yet.
  auto& self = const_cast<DirectoryListBox&>(*this);
  if (!read_) self.ReadEntries();
  return self;
}

void DirectoryListBox::SetDirectory(const std::string& folder) {
  // This comes first because it may throw IoError; the list then still shows the old folder.
  fs_.SetWorkingFolder(folder);
  std::string entered = fs_.WorkingFolder();
  if (entered == directory_) return;
  // A path that differs only in letter case is read again for its new spelling, but OnChange stays
  // silent.
  bool sameFolder = SameText(entered, directory_);
  directory_ = entered;
  ReadEntries();
  if (!sameFolder && OnChange) OnChange();
}

char DirectoryListBox::Drive() const { return DriveLetter(directory_); }

void DirectoryListBox::SetDrive(char drive) {
  drive = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
  // Drive() answers in upper case, so the letter is raised before comparing; otherwise 'c' would
  // count as a move away from C.
  if (!drive || drive == Drive()) return;
  SetDirectory(std::string(1, drive) + ":");
}

std::string DirectoryListBox::EntryPath(int index) const {
  Read();
  if (index < 0 || index >= static_cast<int>(entries_.size())) return std::string();
  // In C:\Games with a subfolder UT, index 2 is past currentIndex_ (1) and joins onto directory_;
  // index 1 is rebuilt from the root.
  if (index > currentIndex_) return JoinPath(directory_, entries_[index].text);
  std::string path = entries_[0].text;
  for (int i = 1; i <= index; ++i) path = JoinPath(path, entries_[i].text);
  return path;
}

void DirectoryListBox::Select(int index) {
  Read();
  if (index < -1 || index >= static_cast<int>(entries_.size()) || index == selected_) return;
  selected_ = index;
  Notify(Aspect::Selection);
}

void DirectoryListBox::OpenSelected() { Open(Selected()); }

void DirectoryListBox::Open(int index) {
  Read();
  if (index < 0 || index >= static_cast<int>(entries_.size())) return;
  SetDirectory(EntryPath(index));
}

void DirectoryListBox::ReadEntries() {
  // Taken before read_ is set: a first read raises no Items notice, since no one has seen older
  // entries.
  bool seen = read_;
  entries_.clear();
  std::vector<std::string> parts = SplitFolder(directory_);
  for (std::size_t i = 0; i < parts.size(); ++i)
    entries_.push_back({parts[i], static_cast<int>(i), true});
  currentIndex_ = static_cast<int>(entries_.size()) - 1;
  std::vector<std::string> subfolders = fs_.Subfolders(directory_);
  read_ = true;
  entries_.reserve(entries_.size() + subfolders.size());
  int level = currentIndex_ + 1;
  for (std::string& name : subfolders) entries_.push_back({std::move(name), level, false});
  bool rootWithChildren = IsDriveRoot(directory_) && !subfolders.empty();
  selected_ = rootWithChildren ? currentIndex_ + 1 : currentIndex_;
  if (seen) Notify(Aspect::Items);
}

}  // namespace platform
