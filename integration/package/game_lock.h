#pragma once
// One change at a time in a game's folder: an install, a removal or the
// putting right of an interrupted one holds the game's lock from start to
// end. The system holds it for the program, so a killed holder frees it at
// once; nothing a kill leaves behind stands in the way.
#include <functional>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/log.h"

namespace integration {

inline constexpr const char* kLockName = "System\\InstallOstvane.lock";
// How long a second copy waits for the first before it refuses.
inline constexpr int kLockWaitMs = 15000;

struct GameLock {
  std::unique_ptr<platform::ChangeLock> held;
  // Why it could not be had, for the player; empty when it is held (or the
  // folder is not there: nothing in it can change).
  std::string refusal;
  bool busy = false;  // another program holds it
};

// Takes the lock of `gameDir`. While another program holds it, calls
// `waiting` once and waits up to kLockWaitMs (asking `keepGoing` now and then).
GameLock LockGame(platform::FileSystem& fs, const std::string& gameDir, platform::Log& log,
                  const std::function<void()>& waiting = nullptr,
                  const std::function<bool()>& keepGoing = nullptr);

}  // namespace integration
