#pragma once
// Views of the drive box and the folder list. All behaviour is in the models;
// these draw them and pass on the player's clicks and keys.
#include <windows.h>

#include <commctrl.h>

#include "platform/win32/handles.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/directory_list_box.h"
#include "ui/controls/drive_combo_box.h"
#include "ui/win32/view.h"

namespace ui::win32 {

class DriveComboView : public View {
 public:
  DriveComboView(ui::DriveComboBox& model, ui::Application& app, const ViewArgs& args);
  void ModelChanged(ui::Aspect aspect) override;
  void Place(const RECT& bounds, HFONT font, int dpi) override;
  void OnCommand(WORD code) override;

 private:
  void FillDrives();
  void ShowDrive();
  void FitHeight(int height);
  ui::DriveComboBox& box_;
};

// A drop-down list of the model's texts; the player's pick goes to the model.
class ChoiceComboView : public View {
 public:
  ChoiceComboView(ui::ComboBox& model, ui::Application& app, const ViewArgs& args);
  void ModelChanged(ui::Aspect aspect) override;
  void Place(const RECT& bounds, HFONT font, int dpi) override;
  void OnCommand(WORD code) override;

 private:
  void FillItems();
  // The open list as wide as its longest text: folders are long, the box is not.
  void FitDroppedWidth();
  // Folder names in letters the form's face lacks: a face that has them.
  void FitFont();
  ui::ComboBox& box_;
  int height_ = 0;
  HFONT formFont_ = nullptr;
};

class FolderListView : public View {
 public:
  FolderListView(ui::DirectoryListBox& model, ui::Application& app, const ViewArgs& args,
                 int itemHeight96, const std::string& accessibleName);
  void ModelChanged(ui::Aspect aspect) override;
  void Place(const RECT& bounds, HFONT font, int dpi) override;
  void OnCommand(WORD code) override;
  bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
  // Enter opens the highlighted folder, as a double click does.
  void OnEnter();
  // LB_GETTEXT and LB_GETTEXTLEN answered from the model.
  LRESULT EntryText(WPARAM index, wchar_t* buffer) const;

 private:
  void FillEntries();
  void DrawFolderIcon(HDC dc, bool open, bool selected, int x, int y, int size);
  ui::DirectoryListBox& list_;
  HIMAGELIST icons_ = nullptr;  // the system's, not ours to free
  int itemHeight96_;
  int closedIcon_ = 0;
  int openIcon_ = 0;
  // The two icons drawn once on each of the two backgrounds an entry has: an
  // entry is then one copy, where the image list draws each through its mask.
  platform::win32::UniqueBitmap iconCells_;
  platform::win32::UniqueMemoryDC iconDc_;  // holds iconCells_; made after, freed before
  COLORREF iconBackgrounds_[2] = {CLR_INVALID, CLR_INVALID};
  int iconCellSize_ = 0;
};

}  // namespace ui::win32
