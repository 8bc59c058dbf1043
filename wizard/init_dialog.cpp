/*
 * Sets the wizard up on page 1: the constructor fills the captions, ticks the option boxes and
 * ties events to handlers, then InitDialog hides the later pages' controls.
 */
#include <utility>
#include "base/texts.h"
#include "integration/shortcuts.h"

#include "wizard/form.h"
#include "wizard/intro_text.h"
#include "wizard/layout.h"

namespace wizard {

TForm1::TForm1(ui::Services& services)
    : DirectoryListBox1(services.fileSystem, services.folders),
      DriveComboBox1(services.fileSystem),
      services_(services) {
  // LayoutRow gives the table's size, one past its last row, for an unknown name, so each name in
  // ForEachControl needs a row.
  ForEachControl([](ui::Control& control, std::string_view name) {
    control.SetCaption(std::string(base::Text(kControlLayout[LayoutRow(name)].caption)));
  });
  CheckBox1.SetChecked(true);
  CheckBox2.SetChecked(true);
  CheckBox3.SetChecked(true);
  Memo1.SetLines(IntroLines());

  bnNext.OnClick = [this] { bnNextClick(); };
  Button1.OnClick = [this] { Button1Click(); };
  DriveComboBox1.OnChange = [this] { DriveComboBox1Change(); };
  ComboBox1.OnChange = [this] { ComboBox1Change(); };
  DirectoryListBox1.OnChange = [this] { UpdateLabel(); };
  // The exchange clears a waiting Next even when the page has changed, so a later read cannot
  // repeat it.
  DirectoryListBox1.OnEntered = [this] {
    if (!std::exchange(nextWhenEntered_, false) || Step != 2 || closed_) return;
    bnNextClick();
  };

  InitDialog();
}

void TForm1::InitDialog() {
  ShortcutArgs = integration::ShortcutArguments();
  // A reference into Game, as is the next: Game's own flags are cleared.
  HasTournamentExe = false;
  HasUnrealExe = false;
  Finished = false;
  Step = 1;
  Label1.Hide();
  DirectoryListBox1.Hide();
  DriveComboBox1.Hide();
  ComboBox1.Hide();
  CheckBox1.Hide();
  CheckBox2.Hide();
  CheckBox3.Hide();
  ProgressBar1.Hide();
}

}  // namespace wizard
