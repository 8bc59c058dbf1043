/*
 * Checks the path from raw command line text to a cli::CommandLine, and on to the box shown for a
 * bad one. SplitArguments cuts the text into arguments, ParseCommandLine turns these into fields
 * or an error, and ErrorText and UsageText word that error for the player. The parsing tests go
 * through Parse, which fixes the start folder so that relative paths have a known result. The
 * language is shared state: the last test sets it to German and must put English back.
 */
#include <gtest/gtest.h>

#include "cli/command_line.h"

namespace {

// Takes the text after the program name. C:\Start is the folder the program counts as started in,
// so /dir=UT reads as C:\Start\UT.
cli::CommandLine Parse(const std::string& afterProgram) {
  return cli::ParseCommandLine(cli::SplitArguments(afterProgram), "C:\\Start");
}

}  // namespace

TEST(CommandLine, SplitsAsWindowsProgramsTakeIt) {
  using V = std::vector<std::string>;
  struct Case {
    const char* text;
    V arguments;
  } cases[] = {
      {"", V{}},
      {"   ", V{}},
      {"/silent", V{"/silent"}},
      {"  /silent\t/remove ", V{"/silent", "/remove"}},
      {"/dir=\"C:\\Program Files\\UT\"", V{"/dir=C:\\Program Files\\UT"}},
      {"\"/dir=C:\\Program Files\\UT\"", V{"/dir=C:\\Program Files\\UT"}},
      // A trailing backslash before the closing quote is no escape here.
      {"/dir=\"C:\\Games\\\" /silent", V{"/dir=C:\\Games\\", "/silent"}},
      {"/log=\"\"", V{"/log="}},
      {"/dir=\"C:\\a b", V{"/dir=C:\\a b"}},  // an unclosed quote runs to the end
  };
  for (const Case& c : cases) EXPECT_EQ(cli::SplitArguments(c.text), c.arguments) << c.text;
}

// What follows the name is kept as it is, leading space included; SplitArguments drops that space
// later. A quote left open takes the whole line for the name, so nothing remains.
TEST(CommandLine, SkipsTheProgramNameQuotedOrNot) {
  EXPECT_EQ(cli::SkipProgramName("\"C:\\My Setup\\InstallOstvane.exe\" /silent"), " /silent");
  EXPECT_EQ(cli::SkipProgramName("InstallOstvane.exe /silent"), " /silent");
  EXPECT_EQ(cli::SkipProgramName("InstallOstvane.exe"), "");
  EXPECT_EQ(cli::SkipProgramName("\"unclosed"), "");
}

TEST(CommandLine, ReadsSwitchesAndTheirValues) {
  struct Case {
    const char* text;
    bool silent, remove, hasDir;
    const char* dir;
    unsigned tasks;
    const char* log;
  } cases[] = {
      {"", false, false, false, "", cli::kAllTasks, ""},
      {"/SILENT", true, false, false, "", cli::kAllTasks, ""},
      {"-silent /Dir=\"D:\\Spiele\\Unreal Tournament\\\"", true, false, true,
       "D:\\Spiele\\Unreal Tournament", cli::kAllTasks, ""},
      {"/silent /dir=C:\\", true, false, true, "C:\\", cli::kAllTasks, ""},
      {"/silent /tasks=desktop,SaveGames", true, false, false, "", cli::kDesktop | cli::kSaveGames,
       ""},
      {"/silent /tasks=startmenu,package /log=\"C:\\logs\\ostvane log.txt\"", true, false, false,
       "", cli::kStartMenu | cli::kPackage, "C:\\logs\\ostvane log.txt"},
      {"/remove /silent", true, true, false, "", cli::kAllTasks, ""},
      // Relative paths are read against the folder the program was started in.
      {"/log=out.txt", false, false, false, "", cli::kAllTasks, "C:\\Start\\out.txt"},
      {"/silent /dir=UT", true, false, true, "C:\\Start\\UT", cli::kAllTasks, ""},
      {"/silent /dir=.", true, false, true, "C:\\Start", cli::kAllTasks, ""},
      {"/silent /dir=..\\Games\\UT\\", true, false, true, "C:\\Games\\UT", cli::kAllTasks, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    cli::CommandLine line = Parse(c.text);
    // An empty error is what marks a line as accepted.
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(line.silent, c.silent);
    EXPECT_EQ(line.remove, c.remove);
    EXPECT_EQ(line.hasDir, c.hasDir);
    EXPECT_EQ(line.dir, c.dir);
    EXPECT_EQ(line.tasks, c.tasks);
    EXPECT_EQ(line.logFile, c.log);
  }
}

TEST(CommandLine, RefusesWhatItDoesNotKnow) {
  const char* bad[] = {
      "/quiet",                           // unknown switch
      "/silent /verysilent",              // unknown switch after a good one
      "setup.umod",                       // not a switch
      "/",                                // a bare slash
      "/silent /dir",                     // missing value
      "/silent /dir=",                    // empty value
      "/log=\"\"",                        // empty value in quotes
      "/silent /tasks=",                  // no tasks
      "/silent /tasks=desktop,,package",  // an empty task name
      "/silent /tasks=desktop,music",     // unknown task
      "/silent=yes",                      // a value where none belongs
      "/dir=C:\\Games\\UT",               // /dir without /silent
      "/tasks=desktop",                   // /tasks without /silent
      "/silent /remove /tasks=desktop",   // /dir names the game for /remove; /tasks has no use
      "/silent /dir=C:\\A /dir=C:\\B",    // a second value would silently win
      "/silent /silent",
      "/silent /log=a.txt -LOG=b.txt",
      "/silent /dir=D:UT",  // another drive's current folder
  };
  // Here the wording does not matter, just that there is an error; the next test pins the words.
  for (const char* text : bad) EXPECT_NE(Parse(text).error, "") << text;
}

TEST(CommandLine, SaysWhyALineIsRefused) {
  struct Case {
    const char* text;
    const char* why;
  } cases[] = {
      {"/quiet", "unknown switch: /quiet"},
      {"/dir=C:\\UT", "/dir and /tasks go with /silent"},
      {"/silent /dir=A /dir=B", "/dir is given more than once"},
      {"/silent /dir", "/dir needs a value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error = Parse(c.text).error;
    EXPECT_EQ(error, c.why);
    std::string box = cli::UsageText(error);
    EXPECT_NE(box.find(c.why), std::string::npos);
    EXPECT_NE(box.find("/silent"), std::string::npos);  // and the switches
  }
}

// An absent /lang and an unknown one both leave the language empty, and the error tells them
// apart. A repeated /lang is an error that keeps the first choice: /lang=de /lang=fr stays German.
TEST(CommandLine, LangChoosesTheLanguageOrIsRefused) {
  struct Case {
    const char* text;
    std::optional<base::Language> language;
    const char* why;
  } cases[] = {
      {"/lang=de", base::Language::German, ""},
      {"-LANG=RUT", base::Language::Russian, ""},
      {"/silent /Lang=elt", base::Language::Greek, ""},
      {"", std::nullopt, ""},
      {"/lang=xx", std::nullopt, "unknown language in /lang=xx"},
      {"/lang", std::nullopt, "unknown language in /lang="},
      {"/lang=de /lang=fr", base::Language::German, "/lang is given more than once"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    cli::CommandLine line = Parse(c.text);
    EXPECT_EQ(line.language, c.language);
    EXPECT_EQ(line.error, c.why);
  }
}

TEST(CommandLine, TheBoxSpeaksThePlayersLanguageAndTheLogEnglish) {
  cli::CommandLine line = Parse("/lang=de /quiet");
  // The line was parsed before the switch to German, and its error stays English. ErrorText and
  // UsageText use the language set when they are called, so both have to run between the two
  // SetLanguage calls.
  base::SetLanguage(base::Language::German);
  std::string box = cli::UsageText(cli::ErrorText(line));
  base::SetLanguage(base::Language::English);
  EXPECT_EQ(line.error, "unknown switch: /quiet");
  // Searching backwards from position 0 can match at the very start alone, so this text must open
  // the box.
  EXPECT_EQ(
      box.rfind("Die Befehlszeile wurde nicht verstanden: unbekannter Schalter: /quiet\r\n", 0), 0u)
      << box;
  EXPECT_NE(box.find("\r\n/lang=de  die Sprache"), std::string::npos) << box;
}
