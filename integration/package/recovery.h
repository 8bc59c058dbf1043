#pragma once
// Putting right what a run that was killed left in a game's folder (an
// install or a removal cut off at any moment), from its journal: every run
// that writes into a game calls this first.
#include <string>

#include "platform/file_system.h"
#include "platform/log.h"

namespace integration {

struct Recovery {
  enum class Outcome {
    Nothing,     // no journal: nothing was interrupted
    RolledBack,  // the game is exactly as before the interrupted run
    Completed,   // the game is exactly as the interrupted run would have left it
    Failed,      // it could not be put right; nothing more may be written there
  };
  Outcome outcome = Outcome::Nothing;
  std::string message;  // what the player is told; empty for Nothing
};

// Rolls the interrupted change forward when every new file is whole (or can
// be made whole again from the package it came from, which must be the very
// same), else back.
Recovery RecoverInterruptedWork(platform::FileSystem& fs, const std::string& gameDir,
                                platform::Log& log);

}  // namespace integration
