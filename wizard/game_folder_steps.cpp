#include <exception>
#include <memory>
#include <optional>
#include "base/texts.h"

#include "base/paths.h"
#include "base/shared.h"
#include "gamefolder/game_directory_check.h"
#include "gamefolder/installed_game.h"
#include "integration/package/requirements.h"
#include "platform/buffered_log.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "wizard/form.h"

namespace wizard {

namespace {

// A folder's name without a trailing backslash, for comparing spellings.
std::string Bare(std::string folder) {
  while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  return folder;
}

// The version the game's record in `gameDir` gives the game; empty when none.
std::string RecordedGameVersion(platform::FileSystem& fs, const std::string& gameDir) {
  auto record = integration::ReadGameRecord(fs, gameDir);
  return record ? integration::RecordedVersion(*record, integration::GameProduct(*record))
                : std::string();
}

}  // namespace

struct TForm1::FolderFacts {
  std::string folder;  // the one checked
  bool havePlan = false;
  integration::PackagePlan plan;
  // Each game folder the check may find, and its record.
  std::vector<std::pair<std::string, std::optional<base::IniDocument>>> records;
};

void TForm1::FindInstalledGame() {
  struct Finding {
    std::vector<gamefolder::GameCopy> copies;
    std::vector<std::string> versions;  // each copy's, by its record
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
          finding->copies = gamefolder::FindGameCopies(*registry, *fs, finding->log);
          for (const gamefolder::GameCopy& copy : finding->copies)
            finding->versions.push_back(RecordedGameVersion(*fs, copy.folder));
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
        Copies = finding->copies;
        std::vector<std::string> items;
        for (const gamefolder::GameCopy& copy : Copies)
          items.push_back(std::string(copy.source == gamefolder::CopySource::Registry
                                          ? base::Text(base::TextId::CopyFromRegistry)
                                          : gamefolder::SourceName(copy.source)) +
                          ": " + copy.folder);
        ComboBox1.SetItems(std::move(items));
        ShowCopies(Copies.size() > 1);
        // A player who chose another folder meanwhile keeps it.
        for (std::size_t i = 0; i < finding->versions.size(); ++i)
          if (!finding->versions[i].empty())
            versions_.push_back({Bare(finding->copies[i].folder), finding->versions[i]});
        if (!Copies.empty() && DirectoryListBox1.Target() == lookupStart_) {
          ComboBox1.SetSelected(0);
          InstalledGameFound(Copies.front().folder);
        }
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
  Label2.SetCaption(FolderCaption(GameDir));
}

std::string TForm1::FolderCaption(const std::string& folder) const {
  for (auto it = versions_.rbegin(); it != versions_.rend(); ++it)
    if (base::IniNameEqual(it->first, Bare(folder)))
      return base::Format(base::TextId::FolderVersion, {folder, it->second});
  return folder;
}

void TForm1::ShowCopies(bool shown) {
  if (ComboBox1.Visible() == shown) return;
  ComboBox1.SetVisible(shown);
  if (OnLayoutChanged) OnLayoutChanged();
}

void TForm1::ComboBox1Change() {
  int index = ComboBox1.Selected();
  if (Step != 2 || index < 0 || index >= static_cast<int>(Copies.size())) return;
  InstalledGameFound(Copies[static_cast<std::size_t>(index)].folder);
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
  auto facts = base::MakeShared<FolderFacts>();
  facts->folder = folder;
  services_.folders.Look(
      [fs, paths, facts] {
        for (const std::string& path : *paths) fs->FolderExists(path) || fs->FileExists(path);
        // The package's requirements and each possible game's record, for
        // the version check (the last step reads them again).
        try {
          integration::OpenedPackage opened;
          platform::BufferedLog quiet;
          std::string package = fs->ProgramFolder() + integration::kPackageName;
          if (fs->FileExists(package) &&
              integration::OpenPackage(*fs, package, opened, quiet, false).empty()) {
            facts->plan = opened.plan;
            facts->havePlan = true;
          }
          const std::string system = "\\system";
          for (const std::string& path : *paths)
            if (path.size() > system.size() &&
                path.compare(path.size() - system.size(), system.size(), system) == 0) {
              std::string gameDir = path.substr(0, path.size() - system.size());
              facts->records.push_back({gameDir, integration::ReadGameRecord(*fs, gameDir)});
            }
        } catch (const std::exception&) {
          facts->havePlan = false;  // the last step reads them again, and says why
        }
      },
      [this, alive, folder, facts] {
        if (alive.expired()) return;
        lookingAtFolder_ = false;
        if (Step != 2 || closed_ || folder != DirectoryListBox1.Directory()) return;
        answeredFolder_ = folder;
        facts_ = facts;
        bnNextClick();
      });
  return false;
}

void TForm1::DriveComboBox1Change() {
  DirectoryListBox1.SetDrive(DriveComboBox1.Drive());
  Label2.SetCaption(FolderCaption(DirectoryListBox1.Directory()));
}

void TForm1::UpdateLabel() { Label2.SetCaption(FolderCaption(DirectoryListBox1.Directory())); }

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

bool TForm1::CheckGameVersion() {
  std::shared_ptr<FolderFacts> facts = std::move(facts_);
  if (!facts) return true;
  const std::optional<base::IniDocument>* record = nullptr;
  for (const auto& [gameDir, read] : facts->records)
    if (gameDir == GameDir) record = &read;
  if (!record) return true;
  if (*record) {
    std::string version =
        integration::RecordedVersion(**record, integration::GameProduct(**record));
    if (!version.empty()) {
      versions_.push_back({Bare(GameDir), version});
      Label2.SetCaption(FolderCaption(DirectoryListBox1.Directory()));
    }
  }
  if (!facts->havePlan) return true;  // the last step says what is wrong with the package
  integration::RequirementCheck check =
      integration::CheckRequirements(facts->plan, *record, GameDir, services_.log);
  if (!check.refused) return true;
  platform::ShowMessage(services_.dialogs,
                        integration::RequirementRefusal(check, facts->plan, GameDir, false),
                        platform::BoxKind::Error);
  return false;
}

}  // namespace wizard
