/*
 * Takes a game folder's lock through a file below it, trying again while another program has it.
 * The result has four shapes: `held` set; `busy` with a refusal when the wait ended without it; a
 * refusal alone when the platform threw an error; nothing set when the game folder is not there.
 */
#include "integration/package/game_lock.h"

#include "base/paths.h"
#include "base/texts.h"
#include "platform/errors.h"

namespace integration {

GameLock LockGame(platform::FileSystem& fs, const std::string& gameDir, platform::Log& log,
                  const std::function<void()>& waiting, const std::function<bool()>& keepGoing) {
  GameLock lock;
  std::string path = base::JoinPath(gameDir, kLockName);
  if (!fs.FolderExists(base::TextBeforeLastBackslash(path))) {
    if (!fs.FolderExists(gameDir)) return lock;
    path = base::JoinPath(gameDir, "InstallOstvane.lock");
  }
  try {
    lock.held = fs.LockChanges(path, 0);
    if (!lock.held) {
      log.Write("another program is changing \"" + gameDir + "\": waiting for it");
      if (waiting) waiting();
      constexpr int kStep = 250;
      // 15000 ms in steps of 250 is at most 60 more tries. A stop through `keepGoing` leaves the
      // loop with nothing held, so it is reported as busy too.
      for (int waited = 0; !lock.held && waited < kLockWaitMs; waited += kStep) {
        if (keepGoing && !keepGoing()) break;
        lock.held = fs.LockChanges(path, kStep);
      }
    }
  } catch (const platform::Error& e) {
    log.Write("lock \"" + path + "\": FAILED, " + e.what());
    lock.refusal = base::English(base::TextId::ReasonOf, {path, e.what()});
    return lock;
  }
  if (!lock.held) {
    log.Write("another program is still changing \"" + gameDir + "\": nothing written");
    lock.busy = true;
    lock.refusal = base::Format(base::TextId::OtherCopyBusy, {gameDir});
  }
  return lock;
}

}  // namespace integration
