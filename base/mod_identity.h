#pragma once
// Everything that names the mod this wizard configures, in one place. The
// built-in identity is Quellfront:Ostvane's; a program made for another mod
// (/make) carries a description of its own, read once at start-up, before
// any text is asked for and before any thread starts.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/language.h"
#include "base/texts.h"

namespace base {

struct ModIdentity {
  std::string name = "Quellfront:Ostvane";     // shown
  std::string shortName = "Ostvane";           // shortcuts, Start Menu folder, programs folder
  std::string entryKey = "QuellfrontOstvane";  // the installed-programs entry, before "_<hash>"
  std::string ini = "Kallomere.ini";           // passed by the shortcuts
  std::string package = "OstvaneDemo.umod";    // beside the program, or carried inside it
  std::string product = "OstvaneDemo";         // the package's product when no package tells it
  std::string saveExtension = ".usa";
  std::string saveClass = "UTSave";
  std::string publisher = "The Ostvane team";
  // The uninstaller's helper in the temporary folder: each mod's own.
  std::string cleanupName = "InstallOstvane-cleanup.exe";
  // The author's own words for texts that name the mod.
  struct Text {
    Language language;
    TextId id;
    std::string text;
  };
  std::vector<Text> texts;
  // The page's artwork as a DIB (header, palette, rows) and the icon as an
  // .ico file; empty: the program's own.
  std::vector<std::uint8_t> artwork, icon;
  // The package carried inside the program file: its place there.
  std::uint64_t embeddedOffset = 0, embeddedSize = 0;
  bool builtIn = true;
};

// The mod this run configures; the built-in one until SetMod.
const ModIdentity& Mod();
void SetMod(ModIdentity mod);
// Counts the calls of SetMod: what was made from an earlier identity is stale.
unsigned ModGeneration();

// The texts that name the mod, by the names the translations give them.
struct NamedText {
  const char* name;
  TextId id;
};
const std::vector<NamedText>& TextsNamingTheMod();

// A built-in text with this mod's names put in place of Ostvane's.
std::string PutModIn(std::string_view builtIn);
// A language's whole table (texts ended by NULs) as this mod says it: the
// author's own words where given, else the built-in ones with the names put in.
std::string PersonalTable(std::string_view table, Language language);

}  // namespace base
