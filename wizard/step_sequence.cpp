#include "base/texts.h"
#include "platform/dialogs.h"
#include "wizard/form.h"
#include "wizard/intro_text.h"

namespace wizard {

using platform::BoxKind;

void TForm1::bnNextClick() {
  ++Step;
  try {
    ShowStep();
  } catch (...) {
    // A failed step 2 or 3 goes back to the page before it, whatever of the
    // new page was already shown, so the page in view and Step agree: the
    // next press repeats the step, and step 4 never runs without a checked
    // game folder.
    if (Step == 2 || Step == 3) {
      --Step;
      ShowPageControls(Step);
    }
    throw;
  }
}

void TForm1::ShowPageControls(int page) {
  Memo1.SetVisible(page == 1 || page == 4);
  Label1.SetVisible(page == 2);
  Label2.SetVisible(page <= 2);
  DirectoryListBox1.SetVisible(page == 2);
  DriveComboBox1.SetVisible(page == 2);
  ShowCopies(page == 2 && Copies.size() > 1);
  CheckBox1.SetVisible(page == 3);
  CheckBox2.SetVisible(page == 3);
  CheckBox3.SetVisible(page == 3 && HasTournamentExe);
}

void TForm1::ShowStep() {
  switch (Step) {
    case 2:
      ShowLocatePage();
      break;
    case 3:
      ShowOptionsPage();
      break;
    case 4:
      ApplyOptions();
      break;
    case 5:
      Close();
      break;
    default:
      break;
  }
}

void TForm1::ShowLocatePage() {
  FindInstalledGame();
  if (Step != 2) return;  // its answer came at once, and it was a failure
  Memo1.Hide();
  Label1.Show();
  DirectoryListBox1.Show();
  DriveComboBox1.Show();
  ShowCopies(Copies.size() > 1);
}

void TForm1::ShowOptionsPage() {
  if (!FolderAnswered()) return;
  if (!CheckGameDirectory() || !CheckGameVersion()) {
    --Step;
    return;
  }
  Label1.Hide();
  Label2.Hide();
  DirectoryListBox1.Hide();
  DriveComboBox1.Hide();
  ShowCopies(false);
  CheckBox1.Show();
  CheckBox2.Show();
  CheckBox3.SetVisible(HasTournamentExe);
}

void TForm1::ApplyOptions() {
  if (!CheckBox1.Checked() && !CheckBox2.Checked() && !CheckBox3.Checked()) {
    platform::ShowMessage(services_.dialogs, std::string(base::Text(base::TextId::NoOptions)),
                          BoxKind::Error);
    --Step;
    return;
  }
  if (!CheckBox1.Checked() && !CheckBox2.Checked()) {
    platform::ShowMessage(services_.dialogs, std::string(base::Text(base::TextId::NoShortcut)),
                          BoxKind::Error);
    --Step;
    return;
  }
  if (CheckBox1.Checked()) CreateDesktopShortcut();
  if (CheckBox2.Checked()) CreateStartMenuShortcut();
  if (HasTournamentExe && CheckBox3.Checked()) RegisterSaveGames();
  Finished = true;
  Label1.Hide();
  CheckBox1.Hide();
  CheckBox2.Hide();
  CheckBox3.Hide();
  Memo1.Clear();
  std::vector<std::string> closing = ClosingLines();
  for (std::size_t i = 0; i < closing.size(); ++i) Memo1.PutLine(i, closing[i] + "\r\n");
  Memo1.Show();
  Button1.SetEnabled(false);
  DecideShield();
}

}  // namespace wizard
