#pragma once
// The folder list: the current folder's ancestors from the root, the folder
// itself and its subfolders, one entry each, with a single selection.
#include <functional>
#include <string>
#include <vector>

#include "platform/controls/control.h"
#include "platform/file_system.h"

namespace platform {

class DirectoryListBox : public Control {
 public:
  struct Entry {
    std::string text;  // C:\ for the root, a bare name otherwise
    int level;         // indentation depth
    bool open;         // an ancestor or the current folder
  };

  // Starts on the working folder; reads it when its entries are first asked
  // for (the list starts hidden, and the folder may be large).
  explicit DirectoryListBox(FileSystem& fs);

  const std::string& Directory() const { return directory_; }
  // Enters the folder (it becomes the working folder; an IoError when it
  // cannot) and raises OnChange when the current folder changed.
  void SetDirectory(const std::string& folder);
  char Drive() const;
  // Moves to the drive's own current folder when the drive differs; no drive
  // (0) leaves the list where it is.
  void SetDrive(char drive);

  const std::vector<Entry>& Entries() const { return Read().entries_; }
  int CurrentIndex() const { return Read().currentIndex_; }
  int Selected() const { return Read().selected_; }
  bool IsSelected(int index) const { return index == Read().selected_; }
  std::string EntryPath(int index) const;

  // A single click: only selects.
  void Select(int index);
  // A double click or Enter on the selection.
  void OpenSelected();
  void Open(int index);

  std::function<void()> OnChange;

 private:
  // The entries as they are, read first if they have not been.
  DirectoryListBox& Read() const;
  void ReadEntries();

  FileSystem& fs_;
  std::string directory_;
  bool read_ = false;
  std::vector<Entry> entries_;
  int currentIndex_ = -1;
  int selected_ = -1;
};

}  // namespace platform
