#pragma once
// A program for another mod, made from this one (/make), and the mod such a
// program carries, read back at its start.
#include <string>

#include "cli/command_line.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/log.h"

namespace cli {

// Writes `line.out`: this program's image, then the mod `line.make`
// describes (its description, artwork, icon and, with Embed=, its package).
// Every mistake is logged and, without /silent, shown in one box; then
// nothing is written. An existing file is replaced only when it is a program
// made so. Returns an ExitCode.
int RunMake(const CommandLine& line, platform::FileSystem& fs, platform::Dialogs& dialogs,
            platform::Log& log);

// The mod the program itself carries, made the identity of this run; the
// built-in one when it carries none. Empty when sound; else why not.
std::string LoadCarriedMod(platform::FileSystem& fs);

}  // namespace cli
