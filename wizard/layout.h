#pragma once
// The form's stored layout at 96 pixels per inch: one row per control, in
// creation order (later rows lie above earlier ones).
#include <array>
#include <string_view>

#include "base/texts.h"

namespace wizard {

enum class ControlKind {
  Panel,
  Image,
  Label,
  Memo,
  CheckBox,
  Button,
  DriveBox,
  FolderList,
  ChoiceBox,
  ProgressBar
};
enum class Parent { Form, Panel1 };

struct ControlLayout {
  std::string_view name;
  ControlKind kind;
  Parent parent;
  int left, top, width, height;
  int tabOrder;  // -1: not a tab stop
  base::TextId caption;
};

struct FormLayout {
  base::TextId caption;
  int left, top, width, height;  // outer frame
  std::string_view fontName;
  int fontHeight;
};

inline constexpr FormLayout kFormLayout{base::TextId::FormCaption, 244, 178, 508, 377,
                                        "MS Sans Serif",           -11};

inline constexpr int kFolderListItemHeight = 16;
// How much shorter the folder list is while the copies' box shows below it.
inline constexpr int kFolderListRoomForCopies = 24;

inline constexpr std::array<ControlLayout, 14> kControlLayout{{
    {"Panel1", ControlKind::Panel, Parent::Form, 0, 0, 500, 350, 3, base::TextId::None},
    {"Image1", ControlKind::Image, Parent::Panel1, 1, 1, 500, 348, -1, base::TextId::None},
    {"Label1", ControlKind::Label, Parent::Panel1, 248, 24, 224, 13, -1, base::TextId::LocateLabel},
    {"Label2", ControlKind::Label, Parent::Panel1, 248, 40, 3, 13, -1, base::TextId::None},
    {"Memo1", ControlKind::Memo, Parent::Panel1, 256, 64, 201, 209, 0, base::TextId::None},
    {"CheckBox1", ControlKind::CheckBox, Parent::Panel1, 272, 96, 169, 17, 1,
     base::TextId::DesktopBox},
    {"CheckBox2", ControlKind::CheckBox, Parent::Panel1, 272, 144, 169, 17, 2,
     base::TextId::StartMenuBox},
    {"CheckBox3", ControlKind::CheckBox, Parent::Panel1, 272, 192, 169, 17, 3,
     base::TextId::SaveGamesBox},
    {"Button1", ControlKind::Button, Parent::Panel1, 272, 288, 75, 25, 4, base::TextId::QuitButton},
    {"DriveComboBox1", ControlKind::DriveBox, Parent::Form, 256, 64, 201, 19, 2,
     base::TextId::None},
    {"DirectoryListBox1", ControlKind::FolderList, Parent::Form, 256, 88, 201, 185, 1,
     base::TextId::None},
    // Shown on page 2 only when several copies of the game were found; the
    // folder list then ends above it (kFolderListRoomForCopies).
    {"ComboBox1", ControlKind::ChoiceBox, Parent::Form, 256, 254, 201, 19, 2, base::TextId::None},
    {"bnNext", ControlKind::Button, Parent::Form, 376, 288, 75, 25, 0, base::TextId::NextButton},
    // Shown on page 4 while the package is copied into the game.
    {"ProgressBar1", ControlKind::ProgressBar, Parent::Panel1, 256, 276, 201, 9, -1,
     base::TextId::None},
}};

}  // namespace wizard

namespace wizard {

// The Win32 control id of a layout row.
constexpr int ControlId(std::size_t row) { return 1000 + static_cast<int>(row); }

constexpr std::size_t LayoutRow(std::string_view name) {
  for (std::size_t i = 0; i < kControlLayout.size(); ++i)
    if (kControlLayout[i].name == name) return i;
  return kControlLayout.size();
}

}  // namespace wizard
