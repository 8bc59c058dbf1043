#pragma once
// TForm1: the wizard's one window. Its controls are shown and hidden to make
// the four pages; its fields carry what one page learns to the next.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/shared.h"
#include "gamefolder/game_location.h"
#include "gamefolder/installed_game.h"
#include "integration/package/delivery.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/control.h"
#include "ui/controls/directory_list_box.h"
#include "ui/controls/drive_combo_box.h"
#include "ui/services.h"

namespace wizard {

class TForm1 {
 public:
  // Creating the form runs InitDialog, as its creation event.
  explicit TForm1(ui::Services& services);
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  ui::Panel Panel1;
  ui::Button bnNext;
  ui::ProgressBar ProgressBar1;
  ui::Memo Memo1;
  ui::Label Label1;
  ui::DirectoryListBox DirectoryListBox1;
  ui::DriveComboBox DriveComboBox1;
  // The copies of the game found, when there are several: one pick opens one.
  ui::ComboBox ComboBox1;
  ui::Image Image1;
  ui::CheckBox CheckBox1;
  ui::CheckBox CheckBox2;
  ui::CheckBox CheckBox3;
  ui::Button Button1;
  ui::Label Label2;

  // The game the wizard works on, as one value that goes whole to whatever
  // acts on it; the four fields below are names for its parts.
  gamefolder::GameLocation Game;
  std::string& SystemDir = Game.systemDir;
  std::string& GameDir = Game.gameDir;
  std::string ShortcutArgs;
  int Step = 0;
  bool Finished = false;
  bool& HasTournamentExe = Game.hasTournamentExe;
  bool& HasUnrealExe = Game.hasUnrealExe;
  // Every copy of the game the lookup found, the first preselected.
  std::vector<gamefolder::GameCopy> Copies;

  // Calls `visit(control, name)` for every control, each as its own type,
  // with the name of its row in the layout table.
  template <class Visit>
  void ForEachControl(Visit&& visit) {
    visit(Panel1, "Panel1");
    visit(Image1, "Image1");
    visit(Label1, "Label1");
    visit(Label2, "Label2");
    visit(Memo1, "Memo1");
    visit(CheckBox1, "CheckBox1");
    visit(CheckBox2, "CheckBox2");
    visit(CheckBox3, "CheckBox3");
    visit(Button1, "Button1");
    visit(DriveComboBox1, "DriveComboBox1");
    visit(ComboBox1, "ComboBox1");
    visit(DirectoryListBox1, "DirectoryListBox1");
    visit(bnNext, "bnNext");
    visit(ProgressBar1, "ProgressBar1");
  }

  // Event handlers.
  void InitDialog();
  void bnNextClick();
  void Button1Click();
  void DriveComboBox1Change();
  void ComboBox1Change();
  void UpdateLabel();
  bool FormCloseQuery();
  void FormClose();

  // The close request: asks FormCloseQuery, then runs FormClose and closes.
  // Returns whether the form closed.
  bool Close();
  // Windows is ending the session: only the close query runs.
  bool QueryEndSession();
  bool Closed() const { return closed_; }
  // The package is being copied into the game (page 4 shows how far).
  bool Installing() const { return static_cast<bool>(install_); }
  // Called once the form has closed; the host destroys the window.
  std::function<void()> OnClosed;
  // The window's number, for an elevated part of the program to post its
  // progress to (ElevatedProgress); set by the host.
  std::string WindowNumber;
  // The elevated part's progress, in per cent.
  void ElevatedProgress(int percent);
  // A control shown or hidden moves others (the copies' box shortens the
  // folder list): the host places them again.
  std::function<void()> OnLayoutChanged;

 private:
  // Looks for the installed game away from the window's thread; page 2
  // moves to it when found.
  void FindInstalledGame();
  void InstalledGameFound(const std::string& folder);
  // The copies' box on page 2 while there are several copies.
  void ShowCopies(bool shown);
  // Whether the folder page 2 is to check has answered; if not, it is looked
  // at away from the window's thread and the Next repeated when it answers.
  bool FolderAnswered();
  bool CheckGameDirectory();
  // The game's record read with page 2's check: the game is refused when it
  // does not reach a version the package requires.
  bool CheckGameVersion();
  // The label's text for a folder: with the game's version, once read.
  std::string FolderCaption(const std::string& folder) const;
  void CreateDesktopShortcut();
  void CreateStartMenuShortcut();
  void RegisterSaveGames();
  void ShowStep();
  // Exactly the controls of a page, for going back to it after a failure.
  void ShowPageControls(int page);
  void ShowLocatePage();
  void ShowOptionsPage();
  void ApplyOptions();

  // The package into the game, off the window's thread; the closing ends
  // when it does.
  void StartDelivery();
  void RoadChosen();
  void StartInstall();
  // Page 4 as the copy begins: where it goes, and the progress bar at 0.
  void ShowInstalling();
  // A game only administrators may change: the game's part of the program
  // runs elevated (the system asks the player) and page 4 shows its progress.
  void StartElevatedInstall();
  // Whether the last Next needs an administrator: its button then says so.
  void DecideShield();
  void InstallEnded(const integration::Delivery& delivery);
  // The package is older than the version in the game: the player decides (No by default).
  bool GoBackAVersion(const integration::PreparedDelivery& prepared);
  void ShowDelivery(const integration::Delivery& delivery);
  void EndClose();

  struct Install;
  ui::Services& services_;
  std::shared_ptr<Install> install_;
  bool closed_ = false;
  bool closing_ = false;
  // Page 2's Next waits for the folder list's read, then for the look at
  // the folder it checks.
  bool nextWhenEntered_ = false;
  bool lookingAtFolder_ = false;
  // The game's lookup is under way, and the folder the list was at when it
  // began: a Next meanwhile waits for it unless the player has moved since.
  bool lookupPending_ = false;
  std::string lookupStart_;
  std::string answeredFolder_;
  bool needsElevation_ = false;
  // What page 2's check read away from the window's thread; the versions
  // read of game folders (folder, version), for the label.
  struct FolderFacts;
  std::shared_ptr<FolderFacts> facts_;
  std::vector<std::pair<std::string, std::string>> versions_;
  // An answer that comes after the form is gone finds this expired.
  std::shared_ptr<int> alive_ = base::MakeShared<int>(0);
};

}  // namespace wizard
