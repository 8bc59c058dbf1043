/*
 * Turns the list of games the package is installed in into ini text and back, and keeps that text
 * in one file inside a given folder. Each game is a section named by its key, which InstalledKey
 * derives from the game's folder alone. InstalledText and ParseInstalled must agree on the order
 * of the tabbed fields; parsing drops lines and sections that fail its tests instead of giving up.
 * WriteInstalled swaps files by renaming, and ReadInstalled knows the name an interrupted swap
 * leaves behind.
 */
#include "integration/installed/installed_record.h"

#include <algorithm>

#include "base/case_fold.h"
#include "base/ini_document.h"
#include "base/mod_identity.h"
#include "base/paths.h"
#include "base/tab_fields.h"
#include "base/texts.h"
#include "base/umod_crc.h"
#include "base/umod_package.h"
#include "integration/package/plan.h"
#include "integration/package/transaction.h"

namespace integration {

namespace {

// Bounds on what a damaged or swollen record can make the parser do: games past the 64th are not
// read, and a section of more than 70000 lines is skipped whole.
constexpr std::size_t kMaxGames = 64;
constexpr std::size_t kMaxLines = 70000;

// Tabs and line ends would split a field: such text is never recorded.
std::string Clean(std::string text) {
  for (char& c : text)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return text;
}

}  // namespace

std::uint64_t InstalledGame::Bytes() const {
  std::uint64_t bytes = 0;
  for (const InstalledFile& file : files) bytes += file.size;
  return bytes;
}

std::string InstalledKey(const std::string& gameDir) {
  std::string folded = base::FoldedName(base::AbsolutePath(gameDir, "C:\\"));
  std::uint32_t sum = ~base::UmodCrc(base::kUmodCrcStart, folded.data(), folded.size());
  // By hand: the printf family would bring the C library's whole formatter.
  std::string key = base::Mod().entryKey + "_";
  // Eight digits, highest four bits first, zeros kept: a sum of 0x2A ends the key in "0000002A".
  for (int shift = 28; shift >= 0; shift -= 4) key += "0123456789ABCDEF"[(sum >> shift) & 15];
  return key;
}

std::string UninstallerFolder(platform::Shell& shell, InstallForm form) {
  if (form == InstallForm::MachineWide) {
    std::string programs = shell.ProgramFilesFolder();
    return programs.empty() ? programs : base::JoinPath(programs, base::Mod().shortName);
  }
  std::string local = shell.LocalAppDataFolder();
  return local.empty() ? local : base::JoinPath(local, "Programs\\" + base::Mod().shortName);
}

std::string InstalledText(const std::vector<InstalledGame>& games) {
  base::IniDocument doc = base::IniDocument::Parse("");
  for (const InstalledGame& game : games) {
    std::vector<std::pair<std::string, std::string>> lines{{"Game", Clean(game.gameDir)},
                                                           {"Product", Clean(game.product)},
                                                           {"Version", Clean(game.version)},
                                                           {"Caption", Clean(game.caption)},
                                                           {"Date", Clean(game.date)}};
    for (const InstalledFile& file : game.files)
      lines.push_back(
          {"File", file.path + "\t" + std::to_string(file.size) + "\t" + std::to_string(file.crc)});
    // Fields in order: file, section, key, 1 or 0 for an old value, the old value, the new value,
    // then the store mark if there is one. That makes six fields or seven, and ParseInstalled
    // picks them by position.
    for (const InstalledIniLine& line : game.iniLines)
      lines.push_back({line.added ? "Added" : "Set",
                       line.file + "\t" + Clean(line.section) + "\t" + Clean(line.key) + "\t" +
                           (line.hadOld ? "1" : "0") + "\t" + Clean(line.old) + "\t" +
                           Clean(line.value) + (line.inStore ? std::string("\t") + kInStore : "")});
    doc.ReplaceSection(game.key, lines);
  }
  return doc.Text();
}

std::vector<InstalledGame> ParseInstalled(const std::string& text) {
  std::vector<InstalledGame> games;
  base::IniDocument doc = base::IniDocument::Parse(text);
  std::size_t start = 0;
  // The sections, in order: each "[name]" line.
  while (start < text.size() && games.size() < kMaxGames) {
    std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? end : end - start);
    start = end == std::string::npos ? text.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < 3 || line.front() != '[' || line.back() != ']') continue;
    InstalledGame game;
    game.key = line.substr(1, line.size() - 2);
    if (game.key.rfind(base::Mod().entryKey + "_", 0) != 0) continue;
    auto lines = doc.Lines(game.key);
    if (lines.size() > kMaxLines) continue;
    for (const auto& [key, value] : lines) {
      std::vector<std::string> f = base::SplitTabs(value);
      std::uint64_t a = 0, b = 0;
      if (key == "Game") game.gameDir = value;
      if (key == "Product") game.product = value;
      if (key == "Version") game.version = value;
      if (key == "Caption") game.caption = value;
      if (key == "Date") game.date = value;
      // A File line that fails a test is dropped alone and the rest of the game is kept. The bound
      // on b means the cast to 32 bits loses nothing.
      if (key == "File" && f.size() == 3 && base::IsSafeRelativePath(f[0]) &&
          base::ParseDecimal(f[1], a) && base::ParseDecimal(f[2], b) && b <= 0xFFFFFFFFu)
        game.files.push_back({f[0], a, static_cast<std::uint32_t>(b)});
      // A seventh field: the line is in the player's VirtualStore copy.
      if ((key == "Added" || key == "Set") &&
          (f.size() == 6 || (f.size() == 7 && f[6] == kInStore)) &&
          base::IsSafeRelativePath(f[0]) && (f[3] == "0" || f[3] == "1"))
        game.iniLines.push_back(
            {f[0], f[1], f[2], f[5], key == "Added", f[3] == "1", f[4], f.size() == 7});
    }
    if (game.gameDir.empty() || game.product.empty()) continue;
    // Of two sections with the same key, the first one stays.
    if (!FindInstalled(games, game.key)) games.push_back(std::move(game));
  }
  return games;
}

std::optional<InstalledGame> FindInstalled(const std::vector<InstalledGame>& games,
                                           const std::string& key) {
  for (const InstalledGame& game : games)
    if (base::EqualNoCase(game.key, key)) return game;
  return std::nullopt;
}

std::vector<InstalledGame> ReadInstalled(platform::FileSystem& fs, const std::string& folder) {
  std::string path = base::JoinPath(folder, kRecordFileName), bytes, why;
  // A write cut off between its two renames left the one before aside.
  if (!fs.FileExists(path) && fs.FileExists(path + kOldSuffix)) path += kOldSuffix;
  // No folder name, no file and an unreadable file all give an empty list, and the reason is not
  // passed on.
  if (folder.empty() || !ReadSmallFile(fs, path, bytes, why)) return {};
  return ParseInstalled(bytes);
}

bool WriteInstalled(platform::FileSystem& fs, const std::string& folder,
                    const std::vector<InstalledGame>& games, std::string& why) {
  std::string path = base::JoinPath(folder, kRecordFileName);
  if (!fs.FolderExists(folder)) {
    why = base::English(base::TextId::FolderNotMade);
    return false;
  }
  // With no games left the file itself goes, and success is judged by its absence, not by what
  // RemoveFile reports.
  if (games.empty()) {
    fs.RemoveFile(path);
    return !fs.FileExists(path);
  }
  // The old record aside, the new one in, then the old one gone: a run cut
  // off anywhere leaves one whole record to read.
  std::string aside = path + kOldSuffix;
  // An aside file next to a current record is a leftover and makes way for the rename. When only
  // the aside exists it is left alone, as it is then the last whole record until the write
  // succeeds.
  if (fs.FileExists(path)) {
    if (fs.FileExists(aside)) fs.RemoveFile(aside);
    if (!fs.RenameFile(path, aside, why)) return false;
  }
  if (!WriteWholeFile(fs, path, InstalledText(games), why)) {
    // A failed restore reports into its own string, so that the caller still gets the reason the
    // write failed.
    std::string ignored;
    fs.RenameFile(aside, path, ignored);
    return false;
  }
  fs.RemoveFile(aside);
  return true;
}

}  // namespace integration
