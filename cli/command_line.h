#pragma once
// The program's switches, read before any window exists.
#include <string>
#include <vector>

namespace cli {

enum Task : unsigned {
  kDesktop = 1,
  kStartMenu = 2,
  kSaveGames = 4,
  kPackage = 8,
  kAllTasks = kDesktop | kStartMenu | kSaveGames | kPackage,
};

struct CommandLine {
  bool silent = false;
  bool remove = false;
  bool hasDir = false;
  std::string dir;
  unsigned tasks = kAllTasks;
  std::string logFile;  // empty: no log
  std::string error;    // empty when the command line is well formed

  bool wizard() const { return !silent && !remove; }
};

// The text after the program's name in a Windows command line (the name may
// be quoted and hold blanks).
std::string SkipProgramName(const std::string& commandLine);
// Blanks separate arguments; double quotes group blanks into one and are
// dropped. A backslash is an ordinary character, so "C:\Games\" stays a folder.
std::vector<std::string> SplitArguments(const std::string& text);
// Switches start with / or -, names and task names in any case.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The switches, for a player who gave an unknown one.
extern const char* const kUsage;

}  // namespace cli
