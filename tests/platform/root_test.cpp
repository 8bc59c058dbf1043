// The game's folder as the one way into it: names that would leave it, and
// (for an elevated run) links planted below it, are refused before the
// system sees them.
#include "platform/root.h"

#include <gtest/gtest.h>

#include "tests/fakes/memory_file_system.h"
#include "tests/fakes/recording_log.h"

namespace {

constexpr const char* kGame = "C:\\Games\\UT";

struct RootTest : ::testing::Test {
  RootTest() {
    fs.AddFile(std::string(kGame) + "\\System\\UnrealTournament.ini", "the player's");
    fs.AddFile("C:\\Windows\\System32\\kernel32.dll", "the system's");
    fs.AddFile("C:\\Games\\UT-other\\System\\Core.u", "another game's");
    // A standard process's junction inside the game, to the system's folder.
    fs.AddLink(std::string(kGame) + "\\Maps", "C:\\Windows\\System32");
  }
  fakes::MemoryFileSystem fs;
  fakes::RecordingLog log;
};

}  // namespace

TEST_F(RootTest, NamesThatLeaveTheGameAreRefused) {
  platform::Root root(fs, log, kGame, /*followLinks=*/true);
  const char* refused[] = {
      "..\\..\\Windows\\System32\\kernel32.dll",
      "System\\..\\..\\UT-other\\System\\Core.u",
      "C:\\Windows\\System32\\kernel32.dll",
      "C:\\Games\\UT-other\\System\\Core.u",  // shares the root's first letters
      "\\Windows\\System32\\kernel32.dll",
      "\\\\?\\C:\\Windows\\System32\\kernel32.dll",
      "\\\\server\\share\\x",
      "C:kernel32.dll",
      "System\\UnrealTournament.ini:stream",
      "System\\CON",
      "System\\nul.txt",
      "SYSTEM~1\\UnrealTournament.ini",  // a short name may name a folder outside
      "System\\UnrealTournament.ini.",
      "",
  };
  for (const char* name : refused) {
    SCOPED_TRACE(name);
    std::string why;
    EXPECT_EQ(root.Inside(name, why), "");
    EXPECT_NE(why, "");
    EXPECT_FALSE(root.RemoveFile(name));
    EXPECT_FALSE(root.CreateNewFile(name, why));
    EXPECT_FALSE(root.RenameFile(std::string(kGame) + "\\System\\UnrealTournament.ini", name, why));
    EXPECT_FALSE(root.SetAttributes(name, 1, why));
    EXPECT_FALSE(root.CreateFolder(name));
  }
  EXPECT_EQ(fs.Content("C:\\Windows\\System32\\kernel32.dll"), "the system's");
  EXPECT_EQ(fs.Content("C:\\Games\\UT-other\\System\\Core.u"), "another game's");
  EXPECT_TRUE(fs.FileExists(std::string(kGame) + "\\System\\UnrealTournament.ini"));
  EXPECT_TRUE(log.Contains("refused \"C:\\Windows\\System32\\kernel32.dll\""));

  // Below it, by a relative name or the full path, in any case.
  std::string why;
  EXPECT_EQ(root.Inside("system\\UnrealTournament.ini", why),
            std::string(kGame) + "\\system\\UnrealTournament.ini");
  EXPECT_TRUE(root.FileExists("c:\\games\\ut\\System\\UnrealTournament.ini"));
  EXPECT_TRUE(root.FolderExists(kGame));
  EXPECT_TRUE(root.RenameFile("System\\UnrealTournament.ini", "System\\User.ini", why)) << why;
}

TEST_F(RootTest, AnElevatedRunGoesThroughNoLinkBelowTheGame) {
  const std::string throughLink = std::string(kGame) + "\\Maps\\kernel32.dll";
  {
    // The player's own run may go where the player's own junction leads.
    platform::Root root(fs, log, kGame, /*followLinks=*/true);
    EXPECT_TRUE(root.FileExists(throughLink));
  }
  platform::Root root(fs, log, kGame, /*followLinks=*/false);
  std::string why;
  EXPECT_FALSE(root.FileExists(throughLink));
  EXPECT_FALSE(root.RemoveFile(throughLink));
  EXPECT_FALSE(root.RemoveFile("Maps\\kernel32.dll"));
  EXPECT_FALSE(root.OpenForReading(throughLink, why));
  EXPECT_NE(why.find("through a link, C:\\Games\\UT\\Maps"), std::string::npos) << why;
  EXPECT_FALSE(root.CreateNewFile("Maps\\new.dll", why));
  EXPECT_FALSE(root.SetAttributes(throughLink, 0, why));
  // The link itself is not a way out either.
  EXPECT_FALSE(root.RemoveEmptyFolder("Maps"));
  EXPECT_EQ(fs.Content("C:\\Windows\\System32\\kernel32.dll"), "the system's");
  EXPECT_FALSE(fs.FileExists("C:\\Windows\\System32\\new.dll"));
  // Elsewhere in the game all is as usual; outside, only the files named
  // readable may be read.
  EXPECT_TRUE(root.FileExists("System\\UnrealTournament.ini"));
  EXPECT_FALSE(root.OpenForReading("C:\\Games\\UT-other\\System\\Core.u", why));
  platform::Root withPackage(fs, log, kGame, false, {"C:\\Games\\UT-other\\System\\Core.u"});
  EXPECT_TRUE(withPackage.OpenForReading("C:\\Games\\UT-other\\System\\Core.u", why));
}

TEST_F(RootTest, AFolderWhoseLettersFoldToOtherLengths) {
  // U+023A folds to U+2C65: two bytes of UTF-8 become three; U+2C6F, the
  // other way.
  for (const std::string game : {"C:\\Games\\\xC8\xBA", "C:\\Games\\\xE2\xB1\xAF"}) {
    SCOPED_TRACE(game);
    fs.AddFile(game + "\\System\\UnrealTournament.ini", "the player's");
    platform::Root root(fs, log, game, false);
    std::string why;
    EXPECT_EQ(root.Inside(game + "\\System\\UnrealTournament.ini", why),
              game + "\\System\\UnrealTournament.ini")
        << why;
    EXPECT_TRUE(root.FileExists(game + "\\System\\UnrealTournament.ini"));
    EXPECT_TRUE(root.FolderExists(game));
    EXPECT_EQ(root.Inside(game + "X\\System\\UnrealTournament.ini", why), "");
  }
}
