#include "cli/command_line.h"

#include <algorithm>

#include "base/natural_order.h"
#include "base/paths.h"

namespace cli {

const char* const kSwitches =
    "InstallOstvane takes:\r\n"
    "\r\n"
    "/silent  configure without any window\r\n"
    "/dir=\"<folder>\"  the game's folder (with /silent)\r\n"
    "/tasks=desktop,startmenu,savegames,package  what to do (with /silent)\r\n"
    "/log=\"<file>\"  write a log\r\n"
    "/remove  take back the shortcuts and the saved game registration";

namespace {

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool ParseTasks(const std::string& list, unsigned& tasks) {
  tasks = 0;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = list.find(',', start);
    std::string name = Lower(list.substr(start, comma - start));
    if (name == "desktop")
      tasks |= kDesktop;
    else if (name == "startmenu")
      tasks |= kStartMenu;
    else if (name == "savegames")
      tasks |= kSaveGames;
    else if (name == "package")
      tasks |= kPackage;
    else
      return false;
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

}  // namespace

std::string SkipProgramName(const std::string& commandLine) {
  std::size_t i = 0;
  if (!commandLine.empty() && commandLine[0] == '"') {
    std::size_t close = commandLine.find('"', 1);
    i = close == std::string::npos ? commandLine.size() : close + 1;
  } else {
    while (i < commandLine.size() && commandLine[i] != ' ' && commandLine[i] != '\t') ++i;
  }
  return commandLine.substr(i);
}

std::vector<std::string> SplitArguments(const std::string& text) {
  std::vector<std::string> arguments;
  std::string current;
  bool inArgument = false, quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      inArgument = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inArgument) arguments.push_back(current);
      current.clear();
      inArgument = false;
    } else {
      current += c;
      inArgument = true;
    }
  }
  if (inArgument) arguments.push_back(current);
  return arguments;
}

std::string UsageText(const std::string& error) {
  return "The command line was not understood: " + error + "\r\n\r\n" + kSwitches;
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                             const std::string& startFolder) {
  CommandLine line;
  auto fail = [&](const std::string& why) {
    if (line.error.empty()) line.error = why;
  };
  bool hasTasks = false;
  std::vector<std::string> seen;
  for (const std::string& argument : arguments) {
    if (argument.size() < 2 || (argument[0] != '/' && argument[0] != '-')) {
      fail("not a switch: " + argument);
      continue;
    }
    std::size_t equals = argument.find('=');
    std::string name = Lower(argument.substr(1, equals == std::string::npos ? equals : equals - 1));
    bool hasValue = equals != std::string::npos;
    // A second value would silently win over the first.
    if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
      fail("/" + name + " is given more than once");
      continue;
    }
    seen.push_back(name);
    std::string value = hasValue ? argument.substr(equals + 1) : std::string();
    if (name == "silent" || name == "remove") {
      if (hasValue) fail("/" + name + " takes no value");
      (name == "silent" ? line.silent : line.remove) = true;
    } else if (name == "dir" || name == "log" || name == "cleanup") {
      if (value.empty()) {
        fail("/" + name + " needs a value");
        continue;
      }
      // Relative paths mean the folder the program was started in, whatever
      // later becomes the working folder.
      std::string path = platform::AbsolutePath(value, startFolder);
      if (path.empty()) {
        fail("/" + name + "=" + value + " is not a folder path this program can use");
        continue;
      }
      if (name == "dir") {
        line.hasDir = true;
        line.dir = path;
      } else if (name == "cleanup") {
        line.cleanup = path;
      } else {
        line.logFile = path;
      }
    } else if (name == "tasks") {
      hasTasks = true;
      if (!ParseTasks(value, line.tasks)) fail("unknown task in /tasks=" + value);
    } else {
      fail("unknown switch: " + argument);
    }
  }
  if ((line.hasDir || hasTasks) && !line.silent && !line.remove)
    fail("/dir and /tasks go with /silent");
  if (hasTasks && line.remove) fail("/tasks does not go with /remove");
  if (!line.cleanup.empty() && (line.silent || line.remove || line.hasDir || hasTasks))
    fail("/cleanup goes alone");
  return line;
}

}  // namespace cli
