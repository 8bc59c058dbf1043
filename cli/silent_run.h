#pragma once
// The two runs without the wizard's pages: the unattended job and the removal.
#include "cli/command_line.h"
#include "ui/services.h"

namespace cli {

// Finds the game (`/dir`, else the registry), applies the folder rules, then
// carries out the asked tasks in the wizard's order. No window, no box.
// Returns an ExitCode.
int RunSilent(const CommandLine& line, ui::Services& services);

// Takes back what the program writes, and the package from the game `/dir`
// names (else the registered one). Asks first unless `silent`, and then tells
// what it did. Returns an ExitCode.
int RunRemoval(const CommandLine& line, ui::Services& services);

}  // namespace cli
