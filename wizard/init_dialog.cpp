#include <utility>
#include "integration/shortcuts.h"

#include "wizard/form.h"
#include "wizard/intro_text.h"
#include "wizard/layout.h"

namespace wizard {

platform::Control& TForm1::ControlAt(std::size_t row) {
  // In the layout table's order; the table's kind says which type each is.
  platform::Control* controls[] = {&Panel1,
                                   &Image1,
                                   &Label1,
                                   &Label2,
                                   &Memo1,
                                   &CheckBox1,
                                   &CheckBox2,
                                   &CheckBox3,
                                   &Button1,
                                   &DriveComboBox1,
                                   &DirectoryListBox1,
                                   &bnNext,
                                   &ProgressBar1};
  static_assert(sizeof controls / sizeof controls[0] == kControlLayout.size());
  return *controls[row];
}

TForm1::TForm1(platform::Services& services)
    : DirectoryListBox1(services.fileSystem, services.folders),
      DriveComboBox1(services.fileSystem),
      services_(services) {
  for (std::size_t row = 0; row < kControlLayout.size(); ++row)
    ControlAt(row).SetCaption(std::string(kControlLayout[row].caption));
  CheckBox1.SetChecked(true);
  CheckBox2.SetChecked(true);
  CheckBox3.SetChecked(true);
  Memo1.SetLines(IntroLines());

  bnNext.OnClick = [this] { bnNextClick(); };
  Button1.OnClick = [this] { Button1Click(); };
  DriveComboBox1.OnChange = [this] { DriveComboBox1Change(); };
  DirectoryListBox1.OnChange = [this] { UpdateLabel(); };
  DirectoryListBox1.OnEntered = [this] {
    if (!std::exchange(nextWhenEntered_, false) || Step != 2 || closed_) return;
    bnNextClick();
  };

  InitDialog();
}

void TForm1::InitDialog() {
  ShortcutArgs = integration::kShortcutArguments;
  HasTournamentExe = false;
  HasUnrealExe = false;
  Finished = false;
  Step = 1;
  Label1.Hide();
  DirectoryListBox1.Hide();
  DriveComboBox1.Hide();
  CheckBox1.Hide();
  CheckBox2.Hide();
  CheckBox3.Hide();
  ProgressBar1.Hide();
}

}  // namespace wizard
