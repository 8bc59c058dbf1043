#include <atomic>
#include "base/texts.h"

#include "base/shared.h"
#include "integration/package/delivery.h"
#include "platform/dialogs.h"
#include "wizard/form.h"

namespace wizard {

using integration::DeliveryOutcome;
using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxKind;

// What the copy shares with the window: the player's wish to stop, and the
// package it reads, alive until the work has returned.
struct TForm1::Install {
  integration::InstallMode mode;
  integration::PreparedDelivery prepared;
  std::atomic<bool> stop{false};
  integration::Delivery result{DeliveryOutcome::Failed, ""};
};

void TForm1::Button1Click() { Close(); }

bool TForm1::FormCloseQuery() {
  if (Finished) return true;
  return platform::ShowMessage(services_.dialogs,
                               std::string(base::Text(base::TextId::QuitQuestion)),
                               BoxKind::Confirm, BoxButtons::YesNo) == BoxAnswer::Yes;
}

void TForm1::FormClose() {
  if (!Finished) return;
  // A folder that cannot be entered keeps page 4, before anything starts.
  services_.fileSystem.SetWorkingFolder(services_.fileSystem.ProgramFolder());
  StartDelivery();
}

void TForm1::StartDelivery() {
  auto install = base::MakeShared<Install>();
  install_ = install;
  bnNext.SetEnabled(false);
  Memo1.SetLines({std::string(base::Text(base::TextId::Checking))});
  ui::Services& s = services_;
  gamefolder::GameLocation game = Game;
  // Another copy of the program changing the game: the player sees why
  // nothing happens yet.
  auto waiting = [this, install, &s] {
    s.worker.Post([this, install] {
      if (install_ == install) Memo1.SetLines(base::Lines(base::TextId::WaitingForOther));
    });
  };
  // Reading a large package takes a while: off the window's thread too.
  s.worker.Start(
      [install, &s, game, waiting] {
        // Decided again here, from the folder as it is now: the shield was a forecast.
        install->mode =
            integration::DecideInstallMode(s.privileges, s.fileSystem, game.gameDir, s.log);
        if (install->mode.needsElevation) return;
        install->prepared = integration::ChooseRoad(
            s.fileSystem, s.registry, s.shell, game, s.log,
            [install] { return !install->stop.load(); }, waiting,
            integration::ElevatedRun(s.privileges, s.log));
        install->prepared.form = install->mode.form;
      },
      [this, install] {
        if (install->mode.needsElevation)
          StartElevatedInstall();
        else
          RoadChosen();
      });
}

void TForm1::DecideShield() {
  auto mode = base::MakeShared<integration::InstallMode>();
  platform::Privileges* privileges = &services_.privileges;
  platform::FileSystem* fs = &services_.fileSystem;
  platform::Log* log = &services_.log;
  std::string gameDir = GameDir;
  std::weak_ptr<int> alive = alive_;
  services_.folders.Look(
      [mode, privileges, fs, log, gameDir] {
        *mode = integration::DecideInstallMode(*privileges, *fs, gameDir, *log);
      },
      [this, alive, mode] {
        if (alive.expired() || closed_) return;
        needsElevation_ = mode->needsElevation;
        bnNext.SetShield(needsElevation_);
      });
}

void TForm1::ShowInstalling() {
  Memo1.SetLines({std::string(base::Text(base::TextId::InstallingInto)), GameDir, "", ""});
  ProgressBar1.SetPosition(0);
  ProgressBar1.Show();
}

void TForm1::StartElevatedInstall() {
  std::shared_ptr<Install> install = install_;
  ShowInstalling();
  platform::Shell& shell = services_.shell;
  platform::FileSystem& fs = services_.fileSystem;
  platform::Log& log = services_.log;
  std::string gameDir = GameDir;
  std::string parameters = "/silent /forwindow=" + (WindowNumber.empty() ? "0" : WindowNumber) +
                           " /dir=\"" + gameDir + "\"";
  services_.worker.Start(
      [install, &shell, &fs, &log, gameDir, parameters] {
        int code = 0;
        platform::ShellResult started =
            shell.RunElevatedAndWait(fs.ProgramPath(), parameters, fs.ProgramFolder(), code);
        log.Write("the game's part, as an administrator: " +
                  (started.ok() ? "ended with " + std::to_string(code)
                                : "FAILED, " + started.systemText));
        if (!started.ok())
          install->result = {DeliveryOutcome::Failed, base::Format(base::TextId::ElevationDeclined,
                                                                   {gameDir, started.systemText})};
        else if (code == 0)
          install->result = {DeliveryOutcome::Installed, ""};
        else
          install->result = {
              code == 7   ? DeliveryOutcome::GameRunning
              : code == 6 ? DeliveryOutcome::Damaged
                          : DeliveryOutcome::Failed,
              base::Format(base::TextId::ElevatedPartFailed, {gameDir, std::to_string(code)})};
      },
      [this, install] { InstallEnded(install->result); });
}

void TForm1::ElevatedProgress(int percent) {
  if (install_ && percent >= 0 && percent <= 100) ProgressBar1.SetPosition(percent);
}

void TForm1::RoadChosen() {
  integration::PreparedDelivery& prepared = install_->prepared;
  // What an interrupted earlier run left was put right: the player hears
  // of it first (a failure to is the delivery's own box).
  if (prepared.recovery.outcome == integration::Recovery::Outcome::RolledBack ||
      prepared.recovery.outcome == integration::Recovery::Outcome::Completed)
    platform::ShowMessage(services_.dialogs, prepared.recovery.message, BoxKind::Info);
  if (install_->stop) {
    services_.log.Write("stopped by the player before the install began");
  } else if ((prepared.installHere || prepared.handOn) && !prepared.newerInstalled.empty() &&
             !GoBackAVersion(prepared)) {
    services_.log.Write("the player keeps version " + prepared.newerInstalled);
  } else if (prepared.installHere) {
    StartInstall();
    return;
  } else if (prepared.handOn) {
    ShowDelivery(
        integration::HandOn(services_.fileSystem, services_.shell, prepared.game, services_.log));
  } else {
    ShowDelivery(prepared.result);
  }
  install_.reset();
  EndClose();
}

bool TForm1::GoBackAVersion(const integration::PreparedDelivery& prepared) {
  const integration::PackagePlan& plan = prepared.opened.plan;
  return platform::ShowMessage(
             services_.dialogs,
             base::Format(base::TextId::OlderVersionQuestion,
                          {plan.version, plan.caption, prepared.newerInstalled, GameDir}),
             BoxKind::Confirm, BoxButtons::YesNo,
             /*defaultNo=*/true) == BoxAnswer::Yes;
}

void TForm1::ShowDelivery(const integration::Delivery& delivery) {
  switch (delivery.outcome) {
    case DeliveryOutcome::Opened:
    case DeliveryOutcome::SetupStarted:
      break;
    case DeliveryOutcome::Missing:
      platform::ShowMessage(services_.dialogs, delivery.message, BoxKind::Confirm);
      break;
    case DeliveryOutcome::Installed: {
      std::string text = base::Format(base::TextId::Installed, {GameDir});
      for (const std::string* more : {&delivery.notListed, &delivery.leftOver})
        if (!more->empty()) text += "\r\n\r\n" + *more;
      platform::ShowMessage(
          services_.dialogs, text,
          delivery.notListed.empty() && delivery.leftOver.empty() ? BoxKind::Info : BoxKind::Error);
      break;
    }
    default:
      platform::ShowMessage(services_.dialogs, delivery.message, BoxKind::Error);
      break;
  }
}

void TForm1::StartInstall() {
  std::shared_ptr<Install> install = install_;
  ShowInstalling();
  platform::Worker& worker = services_.worker;
  platform::FileSystem& fs = services_.fileSystem;
  platform::Shell& shell = services_.shell;
  platform::Registry& registry = services_.registry;
  platform::Log& log = services_.log;
  // Progress reaches the window at each new per cent or file, not per chunk.
  auto shown = base::MakeShared<std::pair<int, std::string>>(-1, "");
  auto progress = [this, install, shown, &worker](std::uint64_t done, std::uint64_t total,
                                                  const std::string& file) {
    int percent = total ? static_cast<int>(done * 100 / total) : 100;
    // The last call, at the point of no return, names no file.
    if (!file.empty() && (percent != shown->first || file != shown->second)) {
      *shown = {percent, file};
      worker.Post([this, install, percent, file] {
        if (install_ != install) return;
        ProgressBar1.SetPosition(percent);
        // The memo redraws all its text for a line: only for a new file.
        if (Memo1.Lines().size() < 4 || Memo1.Lines()[3] != file) Memo1.PutLine(3, file);
      });
    }
    return !install->stop.load();
  };
  worker.Start(
      [install, &fs, &shell, &registry, &log, progress] {
        install->result =
            integration::InstallPrepared(fs, shell, registry, install->prepared, log, progress);
      },
      [this, install] { InstallEnded(install->result); });
}

void TForm1::InstallEnded(const integration::Delivery& delivery) {
  install_.reset();
  ProgressBar1.SetPosition(delivery.outcome == DeliveryOutcome::Installed ? 100 : 0);
  // Stopped at the player's word: the question was the last word on it.
  if (delivery.outcome != DeliveryOutcome::Stopped) ShowDelivery(delivery);
  EndClose();
}

void TForm1::EndClose() {
  if (closed_) return;
  closed_ = true;
  bnNext.SetEnabled(true);
  if (OnClosed) OnClosed();
}

bool TForm1::Close() {
  // One close at a time: a request that comes while the question or the
  // closing's own box is up starts nothing.
  if (closed_ || closing_) return false;
  closing_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{closing_};
  if (install_) {
    // The copy goes on behind the question; Yes rolls it back, then the
    // program ends as it would have.
    if (platform::ShowMessage(services_.dialogs,
                              std::string(base::Text(base::TextId::StopQuestion)), BoxKind::Confirm,
                              BoxButtons::YesNo) == BoxAnswer::Yes &&
        install_)
      install_->stop = true;
    return false;
  }
  if (!FormCloseQuery()) return false;
  FormClose();
  if (install_) return false;  // the package's delivery ends the closing
  EndClose();
  return true;
}

bool TForm1::QueryEndSession() {
  if (closed_) return true;
  if (install_) {
    // No later chance: the copy is rolled back before the session ends.
    install_->stop = true;
    services_.worker.Wait();
    return true;
  }
  // The quit question is already up: the player's answer to it decides; a
  // second question would stand behind the first. A finished wizard closes anyway.
  if (closing_) return Finished;
  return FormCloseQuery();
}

}  // namespace wizard
