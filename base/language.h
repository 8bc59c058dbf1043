#pragma once
// The languages the wizard speaks (the ten the game ships its texts in), and
// how one is chosen: from the user's interface language as installers choose
// (the exact language, else its main language, else English), or by /lang.
#include <cstdint>
#include <optional>
#include <string_view>

namespace base {

enum class Language : unsigned char {
  English,
  German,
  French,
  Italian,
  Spanish,
  Portuguese,
  Russian,
  Dutch,
  Catalan,
  Greek,
};
inline constexpr std::size_t kLanguageCount = 10;

struct LanguageInfo {
  Language language;
  std::string_view code;      // as /lang takes it: "de"
  std::string_view gameCode;  // the game's extension for its texts: "det"
  std::uint16_t langId;       // the Windows language it is written for
  // Whether its letters are Latin ones, which the layout's face has.
  bool latinLetters;
};

const LanguageInfo& Info(Language language);

// For a Windows LANGID (as GetUserDefaultUILanguage gives it).
Language LanguageForLangId(std::uint16_t langId);

// A /lang value: the two letters ("de") or the game's three ("det"), in any
// case; nothing for anything else.
std::optional<Language> LanguageFromCode(std::string_view code);

}  // namespace base
