/*
 * Turns the raw command line into a CommandLine and words its errors. SkipProgramName removes the
 * program's name, SplitArguments cuts up the rest, and ParseCommandLine reads the switches one by
 * one, then checks which may stand together. Problems are recorded in the result through
 * CommandLine::Fail, which keeps the first, so a caller must look at `error` before using the
 * other fields.
 */
#include "cli/command_line.h"

#include <algorithm>

#include "base/paths.h"

namespace cli {

namespace {

// Changes ASCII letters only, which is enough for switch and task names.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool ParseTasks(const std::string& list, unsigned& tasks) {
  // Starts from nothing, but a later unknown name leaves the bits already set, so the result
  // counts only on true.
  tasks = 0;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = list.find(',', start);
    // For the last name comma is npos, and the huge length is cut to the text's end. An empty
    // list, or "desktop," with its trailing comma, yields an empty name and is refused.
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
    // Without a closing quote the whole text counts as the program's name and no arguments remain.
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
    // Quotes are dropped and may open mid-word: /dir="C:\My Games" becomes the one argument
    // /dir=C:\My Games. A backslash does not escape a quote, so a quoted folder may end in one.
    if (c == '"') {
      quoted = !quoted;
      // Set here too, so that "" gives an empty argument rather than none.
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

void CommandLine::Fail(base::TextId text, const std::string& argument) {
  // The first problem stays; later ones are often only its consequences.
  if (!error.empty()) return;
  // `error` is always in English, while the text's id and argument are kept so that ErrorText can
  // word it again through the other Format.
  error = base::Format(base::Text(text, base::Language::English), {argument});
  errorText = text;
  errorArgument = argument;
}

std::string ErrorText(const CommandLine& line) {
  if (line.errorText == base::TextId::None) return line.error;
  return base::Format(line.errorText, {line.errorArgument});
}

std::string UsageText(const std::string& error) {
  std::string text = base::Format(base::TextId::CommandLineNotUnderstood, {error});
  text += "\r\n\r\n";
  // Lines end as a box's text does.
  for (char c : base::Text(base::TextId::Switches)) {
    // A line break that already has its carriage return is left as it is.
    if (c == '\n' && (text.empty() || text.back() != '\r')) text += '\r';
    text += c;
  }
  return text;
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                             const std::string& startFolder) {
  CommandLine line;
  using base::TextId;
  bool hasTasks = false;
  std::vector<std::string> seen;
  for (const std::string& argument : arguments) {
    // Also refuses an empty argument and a lone "/" or "-", so a name or "=" follows the first
    // character.
    if (argument.size() < 2 || (argument[0] != '/' && argument[0] != '-')) {
      line.Fail(TextId::NotASwitch, argument);
      continue;
    }
    std::size_t equals = argument.find('=');
    // In "/dir=C:\Games" the equals sign is at 4, so three characters from 1 give "dir"; without
    // one, npos takes the rest.
    std::string name = Lower(argument.substr(1, equals == std::string::npos ? equals : equals - 1));
    bool hasValue = equals != std::string::npos;
    // A second value would silently win over the first.
    if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
      line.Fail(TextId::GivenTwice, "/" + name);
      continue;
    }
    // Noted before the value is checked, so a repeat counts even after a faulty first use. The
    // name is lowered and without its prefix, which makes "-DIR" a repeat of "/dir".
    seen.push_back(name);
    std::string value = hasValue ? argument.substr(equals + 1) : std::string();
    if (name == "silent" || name == "remove") {
      if (hasValue) line.Fail(TextId::TakesNoValue, "/" + name);
      (name == "silent" ? line.silent : line.remove) = true;
    } else if (name == "dir" || name == "log" || name == "cleanup" || name == "make" ||
               name == "out") {
      // "/dir" and "/dir=" fail alike.
      if (value.empty()) {
        line.Fail(TextId::NeedsValue, "/" + name);
        continue;
      }
      // Relative paths mean the folder the program was started in, whatever
      // later becomes the working folder.
      std::string path = base::AbsolutePath(value, startFolder);
      if (path.empty()) {
        line.Fail(TextId::NotAPath, "/" + name + "=" + value);
        continue;
      }
      if (name == "dir") {
        line.hasDir = true;
        line.dir = path;
      } else if (name == "cleanup") {
        line.cleanup = path;
      } else if (name == "make" || name == "out") {
        (name == "make" ? line.make : line.out) = path;
      } else {
        line.logFile = path;
      }
    } else if (name == "forwindow") {
      // A window's number, in decimal.
      bool digits = !value.empty() && value.size() <= 20 &&
                    value.find_first_not_of("0123456789") == std::string::npos;
      // Twenty digits are enough for the largest 64-bit number, 18446744073709551615. The value
      // stays text here, so its range is not checked.
      if (!digits) line.Fail(TextId::NotAPath, "/" + name + "=" + value);
      line.forWindow = value;
    } else if (name == "tasks") {
      hasTasks = true;
      if (!ParseTasks(value, line.tasks)) line.Fail(TextId::UnknownTask, "/tasks=" + value);
    } else if (name == "lang") {
      line.language = base::LanguageFromCode(value);
      if (!line.language) line.Fail(TextId::UnknownLanguage, "/lang=" + value);
    } else {
      line.Fail(TextId::UnknownSwitch, argument);
    }
  }
  // These checks wait for the end of the loop because switches may come in any order. /dir may go
  // with /silent or /remove, /tasks only with /silent.
  if ((line.hasDir || hasTasks) && !line.silent && !line.remove) line.Fail(TextId::DirNeedsSilent);
  if (hasTasks && line.remove) line.Fail(TextId::TasksNotWithRemove);
  // /forwindow is accepted only along with /silent and /dir, and without /tasks.
  if (!line.forWindow.empty() && (!line.silent || !line.hasDir || hasTasks))
    line.Fail(TextId::UnknownSwitch, "/forwindow");
  // The first comparison is true when just one of /make and /out was given: they come as a pair or
  // not at all.
  if ((line.make.empty() != line.out.empty()) ||
      (!line.make.empty() && (line.remove || line.hasDir || hasTasks || !line.cleanup.empty())))
    line.Fail(TextId::MakeAlone);
  if (!line.cleanup.empty() && (line.silent || line.remove || line.hasDir || hasTasks))
    line.Fail(TextId::CleanupAlone);
  return line;
}

}  // namespace cli
