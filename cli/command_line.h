#pragma once
// The program's switches, read before any window exists.
#include <optional>
#include <string>
#include <vector>

#include "base/language.h"
#include "base/texts.h"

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
  std::string logFile;     // empty: no log
  std::string make, out;   // /make: the description, and the program to write
  std::string cleanup;     // the uninstaller a temporary copy removes once it ended
  // The elevated part the wizard starts for a game only administrators may
  // change: the game's change alone, its progress posted to this window.
  std::string forWindow;
  std::optional<base::Language> language;  // /lang: the player's choice
  std::string error;  // in English, for the log; empty when the command line is well formed
  // The same fault, for the player's language.
  base::TextId errorText = base::TextId::None;
  std::string errorArgument;

  // Records the first fault only.
  void Fail(base::TextId text, const std::string& argument = "");

  bool wizard() const { return !silent && !remove && cleanup.empty() && make.empty(); }
};

// The text after the program's name in a Windows command line (the name may
// be quoted and hold blanks).
std::string SkipProgramName(const std::string& commandLine);
// Blanks separate arguments; double quotes group blanks into one and are
// dropped. A backslash is an ordinary character, so "C:\Games\" stays a folder.
std::vector<std::string> SplitArguments(const std::string& text);
// Switches start with / or -, names and task names in any case; each at most
// once. Relative /dir and /log paths are made absolute against `startFolder`
// (a full path), the folder the program was started in.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                             const std::string& startFolder);

// What the player is told about a bad command line, in the current
// language: why (`error`), then the switches.
std::string UsageText(const std::string& error);
// The command line's fault in the current language.
std::string ErrorText(const CommandLine& line);

}  // namespace cli
