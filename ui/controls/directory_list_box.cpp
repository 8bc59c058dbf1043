#include "ui/controls/directory_list_box.h"

#include <cctype>

#include "base/case_fold.h"
#include "base/paths.h"

namespace ui {

DirectoryListBox::DirectoryListBox(platform::FileSystem& fs, platform::FolderReader& reader)
    : fs_(fs), reader_(reader), directory_(fs.WorkingFolder()) {}

DirectoryListBox& DirectoryListBox::Read() const {
  // Reading fills in what was there all along: nobody has seen it yet.
  auto& self = const_cast<DirectoryListBox&>(*this);
  if (!read_ && !reading_) self.StartReading(directory_);
  return self;
}

void DirectoryListBox::SetDirectory(const std::string& folder) {
  std::string target;
  if (folder.size() == 2 && base::DriveLetter(folder)) {
    // A bare drive is the working folder on its drive, its root elsewhere:
    // a Windows process keeps no current folder per drive.
    std::string working = fs_.WorkingFolder();
    target = base::DriveLetter(working) == base::DriveLetter(folder) ? working : folder + "\\";
  } else {
    target = base::AbsolutePath(folder, fs_.WorkingFolder());
    if (target.empty()) target = folder;  // the system's words on it when entered
  }
  if (reading_ ? target == pending_ : (read_ && target == directory_)) return;
  StartReading(target);
}

void DirectoryListBox::StartReading(const std::string& folder) {
  bool seen = read_ || reading_;
  reading_ = true;
  pending_ = folder;
  unsigned generation = ++generation_;
  ShowEntries(folder, nullptr);
  if (seen) Notify(Aspect::Items);
  auto listing = base::MakeShared<Listing>();
  platform::FileSystem* fs = &fs_;
  std::weak_ptr<int> alive = alive_;
  reader_.Look(
      [fs, folder, listing] {
        listing->exists = fs->FolderExists(folder);
        if (listing->exists) listing->subfolders = fs->Subfolders(folder);
      },
      [this, alive, generation, folder, listing] {
        if (alive.expired() || generation != generation_) return;
        ReadEnded(folder, *listing);
      });
}

void DirectoryListBox::ReadEnded(const std::string& folder, Listing& listing) {
  reading_ = false;
  try {
    // The folder answered just now: entering it does not wait.
    fs_.SetWorkingFolder(folder);
  } catch (...) {
    // Back to the folder shown before, as it was read then. A first read
    // that failed counts as read too: the next redraw must not start it
    // again, and show its error again, without end.
    read_ = true;
    ShowEntries(directory_, &subfolders_);
    Notify(Aspect::Items);
    throw;
  }
  std::string entered = fs_.WorkingFolder();
  bool sameFolder = base::EqualNoCase(entered, directory_);
  read_ = true;
  directory_ = entered;
  subfolders_ = std::move(listing.subfolders);
  ShowEntries(directory_, &subfolders_);
  Notify(Aspect::Items);
  if (!sameFolder && OnChange) OnChange();
  if (OnEntered) OnEntered();
}

void DirectoryListBox::ShowEntries(const std::string& folder,
                                   std::vector<std::string>* subfolders) {
  entries_.clear();
  std::vector<std::string> parts = base::SplitFolder(folder);
  for (std::size_t i = 0; i < parts.size(); ++i)
    entries_.push_back({parts[i], static_cast<int>(i), true});
  currentIndex_ = static_cast<int>(entries_.size()) - 1;
  int level = currentIndex_ + 1;
  if (!subfolders) {
    entries_.push_back({"Reading...", level, false, true});
    selected_ = currentIndex_;
    return;
  }
  entries_.reserve(entries_.size() + subfolders->size());
  for (const std::string& name : *subfolders) entries_.push_back({name, level, false});
  bool rootWithChildren = base::IsDriveRoot(folder) && !subfolders->empty();
  selected_ = rootWithChildren ? currentIndex_ + 1 : currentIndex_;
}

char DirectoryListBox::Drive() const { return base::DriveLetter(Target()); }

void DirectoryListBox::SetDrive(char drive) {
  drive = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
  if (!drive || drive == Drive()) return;
  SetDirectory(std::string(1, drive) + ":");
}

std::string DirectoryListBox::EntryPath(int index) const {
  Read();
  if (index < 0 || index >= static_cast<int>(entries_.size()) || entries_[index].waiting)
    return std::string();
  if (index > currentIndex_) return base::JoinPath(directory_, entries_[index].text);
  std::string path = entries_[0].text;
  for (int i = 1; i <= index; ++i) path = base::JoinPath(path, entries_[i].text);
  return path;
}

void DirectoryListBox::Select(int index) {
  Read();
  if (index < -1 || index >= static_cast<int>(entries_.size()) || index == selected_) return;
  if (index >= 0 && entries_[index].waiting) return;
  selected_ = index;
  Notify(Aspect::Selection);
}

void DirectoryListBox::OpenSelected() { Open(Selected()); }

void DirectoryListBox::Open(int index) {
  std::string path = EntryPath(index);
  if (!path.empty()) SetDirectory(path);
}

}  // namespace ui
