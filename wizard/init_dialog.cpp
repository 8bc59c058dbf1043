#include "integration/shortcuts.h"
#include "wizard/form.h"
#include "wizard/intro_text.h"
#include "wizard/layout.h"

namespace wizard {

namespace {

platform::Control* FindControl(TForm1& form, std::string_view name) {
  platform::Control* controls[] = {&form.Panel1,
                                   &form.Image1,
                                   &form.Label1,
                                   &form.Label2,
                                   &form.Memo1,
                                   &form.CheckBox1,
                                   &form.CheckBox2,
                                   &form.CheckBox3,
                                   &form.Button1,
                                   &form.DriveComboBox1,
                                   &form.DirectoryListBox1,
                                   &form.bnNext};
  static_assert(sizeof controls / sizeof controls[0] == kControlLayout.size());
  for (std::size_t i = 0; i < kControlLayout.size(); ++i)
    if (kControlLayout[i].name == name) return controls[i];
  return nullptr;
}

}  // namespace

TForm1::TForm1(platform::Services& services)
    : DirectoryListBox1(services.fileSystem),
      DriveComboBox1(services.fileSystem),
      services_(services) {
  for (const ControlLayout& row : kControlLayout)
    FindControl(*this, row.name)->SetCaption(std::string(row.caption));
  CheckBox1.SetChecked(true);
  CheckBox2.SetChecked(true);
  CheckBox3.SetChecked(true);
  Memo1.SetLines(IntroLines());

  bnNext.OnClick = [this] { bnNextClick(); };
  Button1.OnClick = [this] { Button1Click(); };
  DriveComboBox1.OnChange = [this] { DriveComboBox1Change(); };
  DirectoryListBox1.OnChange = [this] { UpdateLabel(); };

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
}

}  // namespace wizard
