// The folder list and the drive box as models: what they show, select and
// report, each folder answering at once.
#include <gtest/gtest.h>

#include "tests/fakes/manual_folder_reader.h"
#include "tests/fakes/memory_file_system.h"
#include "tests/fakes/scripted_dialogs.h"
#include "ui/application.h"
#include "ui/controls/directory_list_box.h"
#include "ui/controls/drive_combo_box.h"

namespace {

// Every folder answers at once.
fakes::ManualFolderReader answersAtOnce;

// Asking for the entries is also what makes the list read its folder, so this call can start a
// read.
std::vector<std::string> Texts(const ui::DirectoryListBox& list) {
  std::vector<std::string> texts;
  for (const auto& entry : list.Entries()) texts.push_back(entry.text);
  return texts;
}

}  // namespace

TEST(FolderList, ShowsAncestorsCurrentAndSortedSubfolders) {
  fakes::MemoryFileSystem fs;
  // Added out of order on purpose. The expected order ignores case, with help before Maps, and
  // compares digits as numbers, with Music9 before Music10.
  for (const char* f : {"C:\\Games\\UT\\Maps", "C:\\Games\\UT\\System", "C:\\Games\\UT\\help",
                        "C:\\Games\\UT\\Music10", "C:\\Games\\UT\\Music9"})
    fs.AddFolder(f);
  fs.SetWorkingFolder("C:\\Games\\UT");
  ui::DirectoryListBox list(fs, answersAtOnce);

  EXPECT_EQ(Texts(list), (std::vector<std::string>{"C:\\", "Games", "UT", "help", "Maps", "Music9",
                                                   "Music10", "System"}));
  // The level is the depth below the drive: the root is 0, Games 1, UT 2, and the five subfolders
  // of UT share 3.
  std::vector<int> levels;
  for (const auto& e : list.Entries()) levels.push_back(e.level);
  EXPECT_EQ(levels, (std::vector<int>{0, 1, 2, 3, 3, 3, 3, 3}));
  EXPECT_EQ(list.CurrentIndex(), 2);
  EXPECT_EQ(list.Selected(), 2);  // the current folder's own entry
  // An entry holds only its own name as text, so the full path has to be put together from the
  // ancestors above it.
  EXPECT_EQ(list.EntryPath(1), "C:\\Games");
  EXPECT_EQ(list.EntryPath(0), "C:\\");
  EXPECT_EQ(list.EntryPath(4), "C:\\Games\\UT\\Maps");
}

// At a root the current folder's own entry is index 0, yet the selection goes to index 1, the
// first subfolder in sorted order. Without subfolders it falls back to 0.
TEST(FolderList, AtADriveRootTheFirstSubfolderIsSelected) {
  fakes::MemoryFileSystem fs;
  fs.AddFolder("C:\\beta");
  fs.AddFolder("C:\\Alpha");
  ui::DirectoryListBox list(fs, answersAtOnce);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"C:\\", "Alpha", "beta"}));
  EXPECT_EQ(list.Selected(), 1);

  fakes::MemoryFileSystem empty;
  ui::DirectoryListBox bare(empty, answersAtOnce);
  EXPECT_EQ(bare.Selected(), 0);
}

TEST(FolderList, ClickSelectsOpenMovesAndReports) {
  fakes::MemoryFileSystem fs;
  fs.AddFolder("C:\\Games\\UT");
  fs.SetWorkingFolder("C:\\Games");
  ui::DirectoryListBox list(fs, answersAtOnce);
  int changes = 0;
  list.OnChange = [&] { ++changes; };

  list.Select(2);  // UT
  EXPECT_EQ(list.Directory(), "C:\\Games");
  EXPECT_EQ(changes, 0);

  // Opening also moves the file system's working folder, not just the list's own idea of it.
  list.OpenSelected();
  EXPECT_EQ(list.Directory(), "C:\\Games\\UT");
  EXPECT_EQ(fs.WorkingFolder(), "C:\\Games\\UT");
  EXPECT_EQ(changes, 1);

  list.Open(0);  // back up to the root through an ancestor
  EXPECT_EQ(list.Directory(), "C:\\");
  EXPECT_EQ(changes, 2);

  list.SetDirectory("C:\\");  // the same folder again: no event
  EXPECT_EQ(changes, 2);
}

TEST(FolderList, ReadsALargeFolderOnce) {
  fakes::MemoryFileSystem fs;
  for (int i = 0; i < 2000; ++i) fs.AddFolder("C:\\Big\\f" + std::to_string(i));
  fs.SetWorkingFolder("C:\\Big");
  // Set back to zero so that only reads made by the list are counted.
  fs.subfolderReads = 0;
  ui::DirectoryListBox list(fs, answersAtOnce);
  EXPECT_EQ(fs.subfolderReads, 0);  // not before it is asked for
  EXPECT_EQ(list.Entries().size(), 2002u);
  EXPECT_EQ(list.Entries()[2].text, "f0");
  EXPECT_EQ(list.Entries()[2001].text, "f1999");
  EXPECT_EQ(fs.subfolderReads, 1);
}

TEST(DriveBox, ReportsItsDriveAfreshOnceThenOnlyChanges) {
  fakes::MemoryFileSystem fs;
  fs.AddFolder("D:\\");
  fs.AddFolder("E:\\");
  // Declared outside the block because the handlers of both boxes write to it.
  std::vector<char> reported;
  {
    ui::DriveComboBox box(fs);
    box.OnChange = [&] { reported.push_back(box.Drive()); };
    box.SetDrive('D');  // first given a drive: its own C first, then D
    box.SetDrive('D');
    // A lower-case letter is accepted and reported as the capital E.
    box.SetDrive('e');
    box.Hide();
    box.Show();
    EXPECT_EQ(reported, (std::vector<char>{'C', 'D', 'E'}));
    EXPECT_EQ(box.Drives(), (std::vector<char>{'C', 'D', 'E'}));
  }
  reported.clear();
  // A fresh box that is hidden and shown before it is given a drive. Its own C must be reported
  // once in all, whether by the showing or by SetDrive.
  ui::DriveComboBox shownFirst(fs);
  shownFirst.OnChange = [&] { reported.push_back(shownFirst.Drive()); };
  shownFirst.Hide();
  shownFirst.Show();
  shownFirst.SetDrive('C');
  EXPECT_EQ(reported, (std::vector<char>{'C'}));
}

TEST(FolderList, AStartFolderThatCannotBeReadShowsItsErrorOnce) {
  // The drive of the start folder went away: the first read fails.
  fakes::MemoryFileSystem fs;
  fs.AddFolder("D:\\Gone");
  fs.SetWorkingFolder("D:\\Gone");
  // Done after the folder is set, so the list starts in a folder it knows by name but cannot read.
  fs.SetDriveReady('D', false);
  fakes::ScriptedDialogs dialogs;
  ui::Application application(dialogs);
  fakes::ManualFolderReader reader;
  reader.application = &application;
  ui::DirectoryListBox list(fs, reader);

  // Every redraw asks for the entries again.
  for (int redraw = 0; redraw < 3; ++redraw) EXPECT_FALSE(list.Entries().empty());
  // The failed read has to be remembered. If it were not, three redraws would start three reads
  // and put up three boxes.
  EXPECT_EQ(reader.started, 1);
  EXPECT_EQ(dialogs.shown.size(), 1u);
  EXPECT_FALSE(list.Reading());
  // The ancestors come from the path alone, so they are still listed when the read fails.
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"D:\\", "Gone"}));
}
