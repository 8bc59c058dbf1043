// Crafted packages and game records: each refused with nothing written, or
// installed right in the game's own encoding.
#include <gtest/gtest.h>

#include <functional>

#include "base/ini_document.h"
#include "base/text_encoding.h"
#include "integration/package/install.h"
#include "testing/support/umod_writer.h"
#include "tests/fakes/memory_file_system.h"
#include "tests/fakes/recording_log.h"

namespace {

// Puts crafted packages through opening and installing on a small in-memory game, one table row at
// a time. A row gives the package's bytes, an optional change to the game beforehand, and either
// words expected in the refusal or a check of the installed files. Both steps report into one
// message, so a row does not say which of them refuses. After a refusal the game's files must
// equal a snapshot taken just before.
constexpr const char* kGame = "C:\\Games\\UT";
constexpr const char* kPackage = "C:\\Setup\\OstvaneDemo.umod";
constexpr const char* kRecord = "C:\\Games\\UT\\System\\Manifest.ini";
// The second group, Game, has a section and a reference count of its own. One case uses its name
// as a product's, and the UTF-16 case looks for these entries again after the install.
constexpr const char* kGameRecord =
    "[Setup]\r\nProduct=UnrealTournament\r\nGroup=UnrealTournament\r\nGroup=Game\r\n\r\n"
    "[RefCounts]\r\nFile:System\\UnrealTournament.exe=1\r\n\r\n"
    "[Game]\r\nFile=System\\UnrealTournament.exe\r\n";

// A package of product `product` whose one group holds `lines`, with `files`.
std::string Package(const std::string& lines, std::vector<testsupport::UmodFile> files = {},
                    const std::string& product = "OstvaneDemo", std::uint32_t manifestFlags = 3) {
  // The manifest goes in after the caller's files, and `lines` ends its text, so they fall into
  // the [Main] group.
  files.push_back(
      {"System\\Manifest.ini",
       "[Setup]\r\nProduct=" + product + "\r\nVersion=100\r\nGroup=Main\r\n\r\n[Main]\r\n" + lines,
       manifestFlags});
  return testsupport::WriteUmod(files);
}

// `game` and `check` may be empty and are then skipped. A `check` given beside a `refusal` would
// not run.
struct Case {
  const char* name;
  std::string package;
  // Runs after the plain game's files are in place, so it can replace them, and before the
  // snapshot, so what it adds counts as the game's own.
  std::function<void(fakes::MemoryFileSystem&)> game;  // beyond the plain game
  const char* refusal;  // a part of the player's words; nullptr: installs
  std::function<void(fakes::MemoryFileSystem&)> check;
};

// Built while the program starts, which is sound because kGameRecord is a constant that needs no
// initialization at run time.
const std::string kUtf16Record = [] {
  std::string bytes, why;
  base::EncodeText(kGameRecord, base::TextEncoding::Utf16Le, bytes, why);
  return bytes;
}();

}  // namespace

TEST(PackagePlan, CraftedPackagesAndRecordsAreRefusedWholeOrInstalledRight) {
  // Copies its arguments into the returned function. `content` is often a temporary that is gone
  // by the time the loop calls the function, so capturing it by reference would leave it dangling.
  auto file = [](const char* path, const std::string& content) {
    return
        [=](fakes::MemoryFileSystem& fs) { fs.AddFile(std::string(kGame) + "\\" + path, content); };
  };
  // The refused cases come first, then the installed ones. Paths are varied in case, short name
  // and encoding, since different spellings can name the same file: "manifest.INI" must be known
  // as the game's record. The big-endian record is given with its length, 5, because it contains
  // zero bytes at which a plain literal would end.
  const Case cases[] = {
      {"a file that is the game's record",
       Package("File=(Src=System\\Manifest.ini)\r\nFile=(Src=System\\A.u)\r\n",
               {{"System\\A.u", "a"}}, "OstvaneDemo", 0),
       nullptr, "overwrite the game's record", nullptr},
      {"an ini line that edits the game's record",
       Package("File=(Src=System\\A.u)\r\nAddIni=System\\manifest.INI,Setup.Group=Evil\r\n",
               {{"System\\A.u", "a"}}),
       nullptr, "edit the game's record", nullptr},
      {"an ini file named by its short name",
       Package("File=(Src=System\\A.u)\r\nAddIni=SYSTEM~1\\UnrealTournament.ini,A.B=C\r\n",
               {{"System\\A.u", "a"}}),
       nullptr, "cannot make", nullptr},
      {"a file named as the temporary name of another",
       Package("File=(Src=System\\A.u)\r\nFile=(Src=System\\A.u.ostvane-new)\r\n",
               {{"System\\A.u", "a"}, {"System\\A.u.ostvane-new", "not a"}}),
       nullptr, "as this program names its own", nullptr},
      {"a product that is one of the game's own groups",
       Package("File=(Src=System\\A.u)\r\n", {{"System\\A.u", "a"}}, "Game"), nullptr,
       "a section of the game's own record", nullptr},
      {"a record in big-endian UTF-16",
       Package("File=(Src=System\\A.u)\r\n", {{"System\\A.u", "a"}}),
       file("System\\Manifest.ini", std::string("\xFE\xFF\0[\0", 5)), "big-endian", nullptr},
      {"a caption the ANSI record cannot hold",
       testsupport::WriteUmod(
           {{"System\\A.u", "a"},
            {"System\\Manifest.ini",
             "[Setup]\r\nProduct=OstvaneDemo\r\nGroup=Main\r\n[Main]\r\nFile=(Src=System\\A.u)\r\n",
             3},
            {"System\\Manifest.int",
             "\xEF\xBB\xBF[Setup]\r\nLocalProduct=\xD0\x9E\xD1\x81\xD1\x82\r\n", 3}}),
       nullptr, "code page", nullptr},
      {"a file an earlier run kept aside",
       Package("File=(Src=System\\A.u)\r\n", {{"System\\A.u", "a"}}),
       file("System\\Manifest.ini.ostvane-old", "the only copy"), "kept it aside", nullptr},

      // As the game's installer: the package's file copied, then edited.
      {"a file it ships and edits, over the game's older one",
       Package("File=(Src=System\\Mod.ini)\r\nAddIni=System\\MOD.ini,A.B=C\r\n",
               {{"System\\Mod.ini", "[A]\r\nX=1\r\n"}}),
       file("System\\Mod.ini", "[A]\r\nB=D\r\n"), nullptr,
       [](fakes::MemoryFileSystem& fs) {
         // The shipped file, with X=1, first replaces the game's older one, so B=D is gone; the
         // edit then adds B=C. In the other order the copy would wipe out the edit. The edit says
         // MOD.ini and still reaches Mod.ini.
         EXPECT_EQ(fs.Content(std::string(kGame) + "\\System\\Mod.ini"), "[A]\r\nX=1\r\nB=C\r\n");
         EXPECT_EQ(base::IniDocument::Parse(fs.Content(kRecord)).Value("OstvaneDemo", "File"),
                   "System\\Mod.ini");
       }},
      {"a file it ships and edits under two cases of a non-ASCII letter",
       Package("File=(Src=Maps\\Caf\xe9.ini)\r\nAddIni=Maps\\CAF\xc9.ini,A.B=C\r\n",
               {{"Maps\\Caf\xe9.ini", "[A]\r\n"}}),
       nullptr, nullptr,
       [](fakes::MemoryFileSystem& fs) {
         // In Windows-1252 the bytes E9 and C9 are the small and the capital e with an acute
         // accent. The edit must find the shipped file across that difference, and on the disk the
         // name is UTF-8, C3 A9.
         EXPECT_EQ(fs.Content(std::string(kGame) + "\\Maps\\Caf\xc3\xa9.ini"), "[A]\r\nB=C\r\n");
       }},
      {"an accented name, Windows-1252 in the manifest and the directory",
       Package("File=(Src=Maps\\Caf\xe9.unr)\r\n", {{"Maps\\Caf\xe9.unr", "map"}}), nullptr,
       nullptr,
       [](fakes::MemoryFileSystem& fs) {
         EXPECT_EQ(fs.Content(std::string(kGame) + "\\Maps\\Caf\xc3\xa9.unr"), "map");
         EXPECT_EQ(base::IniDocument::Parse(fs.Content(kRecord)).Value("OstvaneDemo", "File"),
                   "Maps\\Caf\xe9.unr");  // the record, like the game's, in its code page
       }},
      {"the game's record in UTF-16", Package("File=(Src=System\\A.u)\r\n", {{"System\\A.u", "a"}}),
       [](fakes::MemoryFileSystem& fs) {
         // The loop has already put the plain record there, so it makes way for the UTF-16 one.
         fs.RemoveFile(kRecord);
         fs.AddFile(kRecord, kUtf16Record);
       },
       nullptr,
       [](fakes::MemoryFileSystem& fs) {
         base::DecodedText text;
         std::string why;
         std::string bytes = fs.Content(kRecord);
         ASSERT_TRUE(base::DecodeText(bytes, text, why)) << why;
         // The record is written back in the encoding it was found in, so the game can go on
         // reading it.
         EXPECT_EQ(text.encoding, base::TextEncoding::Utf16Le);
         auto record = base::IniDocument::Parse(text.text);
         // The new product comes after the game's own groups, whose order stays as it was.
         EXPECT_EQ(record.Values("Setup", "Group"),
                   (std::vector<std::string>{"UnrealTournament", "Game", "OstvaneDemo"}));
         EXPECT_EQ(record.Value("OstvaneDemo", "File"), "System\\A.u");
         EXPECT_EQ(record.Value("Game", "File"), "System\\UnrealTournament.exe");
         // The package does not ship this file, so its count stays at 1.
         EXPECT_EQ(record.Value("RefCounts", "File:System\\UnrealTournament.exe"), "1");
         // Looks at the character before each line feed, so added lines are held to the same line
         // ends as the old ones.
         for (std::size_t at = text.text.find('\n'); at != std::string::npos;
              at = text.text.find('\n', at + 1))
           EXPECT_EQ(text.text[at - 1], '\r') << "CRLF throughout";
       }},
      {"the game's record with a UTF-8 mark",
       Package("File=(Src=System\\A.u)\r\n", {{"System\\A.u", "a"}}),
       [](fakes::MemoryFileSystem& fs) {
         fs.RemoveFile(kRecord);
         fs.AddFile(kRecord, "\xEF\xBB\xBF" + std::string(kGameRecord));
       },
       nullptr,
       [](fakes::MemoryFileSystem& fs) {
         std::string bytes = fs.Content(kRecord);
         EXPECT_EQ(bytes.compare(0, 3, "\xEF\xBB\xBF"), 0);
         // First and last occurrence are the same place. If the mark were read as part of the
         // first line, [Setup] would not be recognized and a second one could be added.
         EXPECT_EQ(bytes.find("[Setup]"), bytes.rfind("[Setup]")) << "one [Setup] only";
       }},
      {"an ini file with LF line ends and no last one",
       Package("File=(Src=System\\A.u)\r\nAddIni=System\\User.ini,Engine.Input.F5=Ostvane\r\n",
               {{"System\\A.u", "a"}}),
       file("System\\User.ini", "[Engine.Input]\nF1=Help\n\n[Other]\nX=1"), nullptr,
       [](fakes::MemoryFileSystem& fs) {
         // The name is split at its last dot: section Engine.Input, key F5. The line goes after F1
         // and before the blank line, with the file's own LF, and X=1 still has no line end.
         EXPECT_EQ(fs.Content(std::string(kGame) + "\\System\\User.ini"),
                   "[Engine.Input]\nF1=Help\nF5=Ostvane\n\n[Other]\nX=1");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::MemoryFileSystem fs;
    fs.AddFile(kRecord, kGameRecord);
    fs.AddFile(std::string(kGame) + "\\System\\UnrealTournament.exe", "the game");
    fs.AddFolder(std::string(kGame) + "\\Maps");
    if (c.game) c.game(fs);
    fs.AddFile(kPackage, c.package);
    // The package lies outside the game's folder and is not part of the snapshot.
    const auto before = fs.FilesBelow(kGame);
    fakes::RecordingLog log;
    integration::OpenedPackage opened;
    std::string message = integration::OpenPackage(fs, kPackage, opened, log);
    // A package that did not open is not installed; its message is the one compared below.
    if (message.empty()) {
      integration::InstallResult result = integration::InstallPackage(fs, opened, kGame, log);
      if (!result.ok) message = result.message;
    }
    if (c.refusal) {
      EXPECT_NE(message.find(c.refusal), std::string::npos) << message;
      // Paths and contents are compared together, so a stray new file fails this as surely as a
      // changed one.
      EXPECT_EQ(fs.FilesBelow(kGame), before);
      EXPECT_FALSE(fs.FolderExists(std::string(kGame) + "\\System\\Mod"));
    } else {
      EXPECT_EQ(message, "");
      if (c.check) c.check(fs);
      // An install that succeeded must also have cleared away its temporary files, such as those
      // ending in .ostvane-new.
      for (const auto& [path, content] : fs.FilesBelow(kGame))
        EXPECT_EQ(path.find(".ostvane-"), std::string::npos) << path;
    }
  }
}
