#include <exception>
#include <memory>
#include <optional>
#include "base/texts.h"

#include "base/paths.h"
#include "base/shared.h"
#include "gamefolder/game_directory_check.h"
#include "gamefolder/installed_game.h"
#include "platform/buffered_log.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "wizard/form.h"

namespace wizard {

void TForm1::FindInstalledGame() {
  struct Finding {
    std::optional<std::string> folder;
    platform::BufferedLog log;
    bool failed = false;
    std::string failure;  // the text of the error that ended the lookup
  };
  auto finding = base::MakeShared<Finding>();
  platform::Registry* registry = &services_.registry;
  platform::FileSystem* fs = &services_.fileSystem;
  std::weak_ptr<int> alive = alive_;
  lookupPending_ = true;
  lookupStart_ = DirectoryListBox1.Target();
  services_.folders.Look(
      [finding, registry, fs] {
        try {
          finding->folder = gamefolder::FindInstalledGameFolder(*registry, *fs, finding->log);
        } catch (const std::exception& e) {
          finding->failed = true;
          finding->failure = e.what();
        }
      },
      [this, alive, finding] {
        if (alive.expired()) return;
        lookupPending_ = false;
        finding->log.WriteTo(services_.log);
        if (Step != 2 || closed_) return;
        if (finding->failed) {
          // As any failed step: back to the page before it, the error's
          // text in the default error box, no Next left waiting.
          nextWhenEntered_ = false;
          --Step;
          ShowPageControls(Step);
          throw platform::Error(finding->failure);
        }
        // A player who chose another folder meanwhile keeps it.
        if (finding->folder && DirectoryListBox1.Target() == lookupStart_)
          InstalledGameFound(*finding->folder);
        // A Next that waited for the lookup: now, or when the list has read
        // the game's folder.
        if (nextWhenEntered_ && !DirectoryListBox1.Reading()) {
          nextWhenEntered_ = false;
          bnNextClick();
        }
      });
}

void TForm1::InstalledGameFound(const std::string& folder) {
  GameDir = folder;
  DirectoryListBox1.SetDirectory(GameDir);
  // The drive box's change events (it first reports its own start drive)
  // move the list away; pointing it at the game again undoes that.
  DriveComboBox1.SetDrive(base::DriveLetter(GameDir));
  DirectoryListBox1.SetDirectory(GameDir);
  Label2.SetCaption(GameDir);
}

bool TForm1::FolderAnswered() {
  // The check waits for the list, and for the game's lookup while the list
  // is where it began: Next again once they have answered.
  if (DirectoryListBox1.Reading() ||
      (lookupPending_ && DirectoryListBox1.Target() == lookupStart_)) {
    nextWhenEntered_ = true;
    --Step;
    return false;
  }
  std::vector<std::string> selected;
  const auto& entries = DirectoryListBox1.Entries();
  for (int i = 0; i < static_cast<int>(entries.size()); ++i)
    if (DirectoryListBox1.IsSelected(i)) selected.push_back(entries[i].text);
  std::string folder = DirectoryListBox1.Directory();
  if (answeredFolder_ == folder) {
    answeredFolder_.clear();
    return true;
  }
  --Step;
  if (lookingAtFolder_) return false;
  lookingAtFolder_ = true;
  auto paths =
      base::MakeShared<std::vector<std::string>>(gamefolder::ProbedPaths(folder, selected));
  platform::FileSystem* fs = &services_.fileSystem;
  std::weak_ptr<int> alive = alive_;
  services_.folders.Look(
      [fs, paths] {
        for (const std::string& path : *paths) fs->FolderExists(path) || fs->FileExists(path);
      },
      [this, alive, folder] {
        if (alive.expired()) return;
        lookingAtFolder_ = false;
        if (Step != 2 || closed_ || folder != DirectoryListBox1.Directory()) return;
        answeredFolder_ = folder;
        bnNextClick();
      });
  return false;
}

void TForm1::DriveComboBox1Change() {
  DirectoryListBox1.SetDrive(DriveComboBox1.Drive());
  Label2.SetCaption(DirectoryListBox1.Directory());
}

void TForm1::UpdateLabel() { Label2.SetCaption(DirectoryListBox1.Directory()); }

bool TForm1::CheckGameDirectory() {
  std::vector<std::string> selected;
  const auto& entries = DirectoryListBox1.Entries();
  for (int i = 0; i < static_cast<int>(entries.size()); ++i)
    if (DirectoryListBox1.IsSelected(i)) selected.push_back(entries[i].text);
  auto game = gamefolder::LocateGame(services_.fileSystem, DirectoryListBox1.Directory(), selected,
                                     services_.log);
  if (!game) {
    platform::ShowMessage(services_.dialogs, std::string(base::Text(base::TextId::WrongDirectory)),
                          platform::BoxKind::Error);
    return false;
  }
  Game = *game;
  return true;
}

}  // namespace wizard
