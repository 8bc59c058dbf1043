#pragma once
// The folder list: the current folder's ancestors from the root, the folder
// itself and its subfolders, one entry each, with a single selection.
// Folders are read away from the window's thread: while one is read, the list
// shows its ancestors and a line saying so, and answers every click.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/shared.h"
#include "ui/controls/control.h"
#include "platform/file_system.h"
#include "platform/folder_reader.h"

namespace ui {

class DirectoryListBox : public Control {
 public:
  struct Entry {
    std::string text;      // C:\ for the root, a bare name otherwise
    int level;             // indentation depth
    bool open;             // an ancestor or the current folder
    bool waiting = false;  // the line that says the folder is being read
  };

  // Starts on the working folder; reads it when its entries are first asked
  // for (the list starts hidden, and the folder may be large).
  DirectoryListBox(platform::FileSystem& fs, platform::FolderReader& reader);

  // The folder shown: the last one entered. While another is read, this
  // stays until that one answers.
  const std::string& Directory() const { return directory_; }
  // Enters the folder once it has been read (it becomes the working folder;
  // an IoError when it cannot, and the list stays where it was) and raises
  // OnChange when the current folder changed. The last folder asked for wins:
  // an earlier read still under way is let go.
  void SetDirectory(const std::string& folder);
  // The drive of the folder shown, or of the one being read.
  char Drive() const;
  // Moves to the drive's own current folder when the drive differs; no drive
  // (0) leaves the list where it is.
  void SetDrive(char drive);
  // A folder is being read.
  bool Reading() const { return reading_; }
  // The folder being read, else the one shown.
  const std::string& Target() const { return reading_ ? pending_ : directory_; }

  const std::vector<Entry>& Entries() const { return Read().entries_; }
  int CurrentIndex() const { return Read().currentIndex_; }
  int Selected() const { return Read().selected_; }
  bool IsSelected(int index) const { return index == Read().selected_; }
  // Empty for the waiting line and for no entry.
  std::string EntryPath(int index) const;

  // A single click: only selects.
  void Select(int index);
  // A double click or Enter on the selection.
  void OpenSelected();
  void Open(int index);

  std::function<void()> OnChange;
  // A folder read has been entered (after OnChange, if it changed).
  std::function<void()> OnEntered;

 private:
  struct Listing {
    bool exists = false;
    std::vector<std::string> subfolders;
  };
  // The entries as they are, the first read started if none has been.
  DirectoryListBox& Read() const;
  void StartReading(const std::string& folder);
  void ReadEnded(const std::string& folder, Listing& listing);
  void ShowEntries(const std::string& folder, std::vector<std::string>* subfolders);

  platform::FileSystem& fs_;
  platform::FolderReader& reader_;
  std::string directory_;
  std::string pending_;  // the folder being read
  bool reading_ = false;
  bool read_ = false;
  std::vector<std::string> subfolders_;  // of directory_, as last read
  std::vector<Entry> entries_;
  int currentIndex_ = -1;
  int selected_ = -1;
  // Each read's number; an answer that is not the latest read's is dropped,
  // and one that comes after the list is gone finds its token expired.
  unsigned generation_ = 0;
  std::shared_ptr<int> alive_ = base::MakeShared<int>(0);
};

}  // namespace ui
