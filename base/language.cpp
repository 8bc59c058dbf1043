/*
 * Finds a language by enum value, by Windows language id or by a typed code, from one constant
 * table. Info uses the enum value as the index, so the table must keep the enum's order; the two
 * searches go through it from the top.
 */
#include "base/language.h"

#include <array>

#include "base/case_fold.h"

namespace base {

namespace {

// Our own table: the game's language files carry ids that are not to be
// trusted (its French one says Finnish).
constexpr std::array<LanguageInfo, kLanguageCount> kLanguages{{
    {Language::English, "en", "int", 0x0409, true},
    {Language::German, "de", "det", 0x0407, true},
    {Language::French, "fr", "frt", 0x040C, true},
    {Language::Italian, "it", "itt", 0x0410, true},
    {Language::Spanish, "es", "est", 0x0C0A, true},
    {Language::Portuguese, "pt", "ptt", 0x0416, true},
    {Language::Russian, "ru", "rut", 0x0419, false},
    {Language::Dutch, "nl", "nlt", 0x0413, true},
    {Language::Catalan, "ca", "ctt", 0x0403, true},
    {Language::Greek, "el", "elt", 0x0408, false},
}};

constexpr std::uint16_t PrimaryLanguage(std::uint16_t langId) { return langId & 0x3FF; }

}  // namespace

const LanguageInfo& Info(Language language) {
  return kLanguages[static_cast<std::size_t>(language)];
}

Language LanguageForLangId(std::uint16_t langId) {
  for (const LanguageInfo& info : kLanguages)
    if (info.langId == langId) return info.language;
  // The low 10 bits are the main language: 0x0807 and 0x0407 both give 7, so Swiss German gets
  // German.
  for (const LanguageInfo& info : kLanguages)
    if (PrimaryLanguage(info.langId) == PrimaryLanguage(langId)) return info.language;
  return Language::English;
}

std::optional<Language> LanguageFromCode(std::string_view code) {
  // EqualNoCase takes std::string, hence the copies. An empty code matches no entry.
  const std::string given(code);
  for (const LanguageInfo& info : kLanguages)
    if (EqualNoCase(given, std::string(info.code)) ||
        EqualNoCase(given, std::string(info.gameCode)))
      return info.language;
  return std::nullopt;
}

}  // namespace base
