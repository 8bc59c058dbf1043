// The language choice, and every text in every language: whole, with its
// blanks to fill and the names it must keep, and not left in English.
#include "base/texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/language.h"
#include "base/texts/tables.h"
#include "tests/base/spoken_in.h"

namespace {

using base::Language;
using base::TextId;

// The tests below walk this list, not the enum, so a language added to base::Language has to be
// added here by hand or its texts go unchecked.
constexpr Language kAll[] = {
    Language::English,    Language::German,  Language::French, Language::Italian, Language::Spanish,
    Language::Portuguese, Language::Russian, Language::Dutch,  Language::Catalan, Language::Greek};

// A Windows language id holds the main language in its low ten bits and the region above them:
// 0x0C07 & 0x3FF is 0x07, German, whatever the region. The ids here therefore pair several regions
// with one main language, and a main language without texts must come out as English, not as a
// neighbour.
TEST(Language, ChosenFromTheUserInterfaceLanguageAsInstallersChoose) {
  struct Case {
    std::uint16_t langId;
    Language expected;
    const char* what;
  } cases[] = {
      {0x0407, Language::German, "de-DE, exact"},
      {0x0C07, Language::German, "de-AT, its main language"},
      {0x0807, Language::German, "de-CH, its main language"},
      {0x040C, Language::French, "fr-FR"},
      {0x0C0C, Language::French, "fr-CA"},
      {0x0410, Language::Italian, "it-IT"},
      {0x0C0A, Language::Spanish, "es-ES"},
      {0x080A, Language::Spanish, "es-MX"},
      {0x0416, Language::Portuguese, "pt-BR"},
      {0x0816, Language::Portuguese, "pt-PT"},
      {0x0419, Language::Russian, "ru-RU"},
      {0x0413, Language::Dutch, "nl-NL"},
      {0x0813, Language::Dutch, "nl-BE"},
      {0x0403, Language::Catalan, "ca-ES"},
      {0x0803, Language::Catalan, "ca-ES-valencia"},
      {0x0408, Language::Greek, "el-GR"},
      {0x0409, Language::English, "en-US"},
      {0x0809, Language::English, "en-GB"},
      {0x0415, Language::English, "pl-PL, not shipped"},
      {0x0411, Language::English, "ja-JP, not shipped"},
      {0x0422, Language::English, "uk-UA, not Russian"},
      {0x0000, Language::English, "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(base::LanguageForLangId(c.langId), c.expected) << c.what;
}

// A code has to match whole, with only the case of its letters ignored. A wrong one gives nullopt
// instead of English, so a caller can tell a mistyped switch from a player who asked for English.
TEST(Language, TheSwitchTakesTwoLettersOrTheGamesThreeInAnyCase) {
  struct Case {
    const char* code;
    Language expected;
  } taken[] = {
      {"de", Language::German},   {"DE", Language::German},      {"det", Language::German},
      {"RuT", Language::Russian}, {"ru", Language::Russian},     {"el", Language::Greek},
      {"elt", Language::Greek},   {"int", Language::English},    {"en", Language::English},
      {"ctt", Language::Catalan}, {"ptt", Language::Portuguese}, {"nlt", Language::Dutch},
  };
  for (const Case& c : taken) EXPECT_EQ(base::LanguageFromCode(c.code), c.expected) << c.code;
  // Near misses: a longer code that begins with a good one ("deu", "de-DE"), a good one with a
  // blank after it ("det "), and a country's letters in place of the language's ("gr", where Greek
  // is "el").
  for (const char* refused : {"", "xx", "deu", "de-DE", "german", "d", "pl", "det ", "gr"})
    EXPECT_EQ(base::LanguageFromCode(refused), std::nullopt) << "\"" << refused << "\"";
}

// Names the player must find as they stand, whatever the language.
constexpr const char* kNames[] = {"Quellfront:Ostvane",
                                  "Ostvane",
                                  "Unreal Tournament",
                                  "OstvaneDemo.umod",
                                  "Ostvanereadme.htm",
                                  "UMOD",
                                  "InstallOstvane",
                                  "/silent",
                                  "/dir=",
                                  "/log=",
                                  "/remove",
                                  "/lang=",
                                  "/tasks=desktop,startmenu,savegames,package",
                                  "/tasks",
                                  "/dir",
                                  "en, de, fr, it, es, pt, ru, nl, ca, el",
                                  "Manifest.ini",
                                  "UTF-16",
                                  "Windows-1252",
                                  "CRC",
                                  "HKCU\\"};

// The blanks of a text, in any order: a language puts them where it needs.
std::string Blanks(std::string_view text) {
  // Collects the digit of each %1 to %9 and sorts them, so "%2 into %1" gives "12" just as "%1
  // into %2" does. A blank used twice is counted twice, which binds a translation to use it as
  // often as the English does.
  std::string found;
  // Written as i + 1 < size() because size() - 1 would wrap round to a huge number for an empty
  // text. A percent sign at the very end is no blank and is passed over.
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9') found += text[i + 1];
  std::sort(found.begin(), found.end());
  return found;
}

TEST(Texts, EveryLanguageHasEveryTextWithItsBlanksAndNames) {
  for (Language language : kAll) {
    SCOPED_TRACE(std::string(base::Info(language).code));
    // Starts at 1 because the id 0 has no text; the translation files below have one entry fewer
    // than kTextCount for the same reason.
    for (std::size_t i = 1; i < base::kTextCount; ++i) {
      auto id = static_cast<TextId>(i);
      std::string_view english = base::Text(id, Language::English);
      std::string_view text = base::Text(id, language);
      SCOPED_TRACE("text " + std::to_string(i) + ": " + std::string(english));
      ASSERT_FALSE(text.empty());
      EXPECT_EQ(Blanks(text), Blanks(english)) << text;
      for (const char* name : kNames) {
        // A name is asked of a translation only where the English text has it, so most names do
        // not matter to most texts.
        if (english.find(name) != std::string_view::npos) {
          EXPECT_NE(text.find(name), std::string_view::npos) << name << " in: " << text;
        }
      }
      // Nothing left in English by accident: only what every language
      // writes alike may stand as it is ("Information" is German and French too).
      if (language != Language::English && id != TextId::OkButton && id != TextId::ErrorCaption &&
          id != TextId::NoButton && id != TextId::InfoCaption && id != TextId::ReasonOf) {
        EXPECT_NE(text, english);
      }
      if (id == TextId::YesButton || id == TextId::NoButton) {
        // The ampersand marks the letter that presses a Windows button from the keyboard. None
        // would leave the button without a key, and a second would make it unclear which letter
        // counts.
        EXPECT_EQ(std::count(text.begin(), text.end(), '&'), 1) << text;
      }
    }
    // Nothing past the last text: the table and TextId agree.
    base::TextTable table = base::TableOf(language);
    // The texts lie one after another, each followed by one closing byte, which the + 1 steps
    // over. If a table held a text more than TextId names, its end would lie further on. The
    // pointers can be compared only because Text gives a view into the very table TableOf returns,
    // not a copy.
    std::string_view last = base::Text(static_cast<TextId>(base::kTextCount - 1), language);
    EXPECT_EQ(last.data() + last.size() + 1, table.texts + table.bytes);
  }
}

// The packed tables are those of resources/texts/*.txt.
TEST(Texts, ThePackedTablesAreTheTranslationsAsWritten) {
  for (Language language : kAll) {
    // English has no file among the translations; its table is compared with its own source in the
    // next test.
    if (language == Language::English) continue;
    std::string code(base::Info(language).code);
    SCOPED_TRACE(code);
    // OSTVANE_SOURCE_DIR is joined to the literal beside it by the compiler, so the build must
    // define it as a quoted string.
    std::ifstream file(OSTVANE_SOURCE_DIR "/resources/texts/" + code + ".txt");
    ASSERT_TRUE(file) << "no resources/texts/" << code << ".txt";
    std::vector<std::vector<std::string>> entries;
    std::string line;
    while (std::getline(file, line)) {
      // A line beginning with '@' opens an entry and the rest of that line is not looked at: the
      // order of the entries alone ties a text to its TextId. Lines before the first '@' are
      // dropped, and no line of a text may itself begin with '@'.
      if (!line.empty() && line[0] == '@')
        entries.emplace_back();
      else if (!entries.empty())
        entries.back().push_back(line);
    }
    std::vector<std::string> texts;
    // Empty lines at the end of an entry only space it from the next and are taken off; those
    // inside it belong to the text. The lines "a", "", "b", "" become "a\n\nb".
    for (auto& lines : entries) {
      while (!lines.empty() && lines.back().empty()) lines.pop_back();
      std::string text;
      for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
      texts.push_back(text);
    }
    // This must stop the test and not merely report, because the loop below reads texts[i - 1] for
    // each id and would run past the end of a shorter list.
    ASSERT_EQ(texts.size() + 1, base::kTextCount);
    for (std::size_t i = 1; i < base::kTextCount; ++i)
      EXPECT_EQ(base::Text(static_cast<TextId>(i), language), texts[i - 1])
          << "run python3 tools/pack_texts.py";
  }
}

// The exe holds English packed: it is base/texts/english.cpp's, byte for byte.
TEST(Texts, ThePackedEnglishIsTheEnglishAsWritten) {
  // Both views are given their length, so the bytes between the texts are compared too and the
  // comparison does not end with the first text.
  base::TextTable table = base::TableOf(Language::English);
  EXPECT_EQ(std::string_view(table.texts, table.bytes),
            std::string_view(base::texts::kEnglish.texts, base::texts::kEnglish.bytes))
      << "run python3 tools/pack_texts.py";
}

TEST(Texts, FilledInAndSplitInTheCurrentLanguage) {
  // A blank with no argument to fill it vanishes, as %3 does here, while a percent sign with no
  // digit after it stays.
  EXPECT_EQ(base::Format("%2 into %1, %3%", {"a", "b"}), "b into a, %");
  EXPECT_EQ(base::Lines(TextId::Closing).size(), 3u);
  // German is current from here to the end of the test, when the destructor sets English again.
  // The checks above must stay above this line, as Lines and Format with a TextId use the current
  // language.
  SpokenIn german(Language::German);
  EXPECT_EQ(base::Format(TextId::Installed, {"C:\\UT"}),
            "OstvaneDemo.umod wurde in C:\\UT installiert");
  EXPECT_EQ(base::Lines(TextId::Intro).front(), "Einrichtungsprogramm für Quellfront:Ostvane");
}

// Reasons are given in English for the log; a box says them in the
// player's language, also within one another, and leaves all else as it is.
TEST(Texts, ReasonsGivenInEnglishAreSaidInThePlayersLanguage) {
  using base::English;
  const std::string file = "C:\\Games\\UT\\System\\Ostvane.u";
  // A reason inside a reason: the second blank holds a text that can itself be translated. In the
  // next one it holds words of the system, which match no text and must come through unchanged.
  const std::string renamed = English(TextId::ReasonOf, {file, English(TextId::CannotBeRenamed)});
  const std::string denied = English(TextId::ReasonOf, {file, "Zugriff verweigert."});
  // Has to run before German is set below.
  EXPECT_EQ(base::Translated(renamed), renamed) << "English stays English";
  SpokenIn german(Language::German);
  // Builds the expected words straight from the German table, without going through Translated, so
  // that function is not measured against itself.
  auto de = [](TextId id, std::initializer_list<std::string_view> args = {}) {
    return base::Format(base::Text(id, Language::German), args);
  };
  // Translated gets only the finished English sentence and has to find which text it was made from
  // and where its blanks were. The awkward cases have arguments that look like part of a text: the
  // key "Software\A: B" holds a colon and a space, where the general "%1: %2" would split it in
  // the wrong place.
  struct Case {
    std::string english, expected;
    const char* what;
  } cases[] = {
      {renamed, de(TextId::ReasonOf, {file, de(TextId::CannotBeRenamed)}), "a file and why"},
      {denied, de(TextId::ReasonOf, {file, "Zugriff verweigert."}), "the system's words kept"},
      {English(TextId::NothingRemovedFrom, {English(TextId::UndoingFailed, {renamed, denied})}),
       de(TextId::NothingRemovedFrom,
          {de(TextId::UndoingFailed, {de(TextId::ReasonOf, {file, de(TextId::CannotBeRenamed)}),
                                      de(TextId::ReasonOf, {file, "Zugriff verweigert."})})}),
       "reasons within reasons"},
      {English(TextId::FileNotHeld, {"Maps\\it lists.unr"}),
       de(TextId::FileNotHeld, {"Maps\\it lists.unr"}), "a name that looks like words"},
      {English(TextId::CannotOpenKey, {"Software\\A: B", "Access is denied."}),
       de(TextId::CannotOpenKey, {"Software\\A: B", "Access is denied."}),
       "the longer reason before \"%1: %2\""},
      {English(TextId::FailedToSetData, {""}), de(TextId::FailedToSetData, {""}),
       "a blank left empty"},
      {file, file, "no reason: as it is"},
      {file + ": " + de(TextId::CannotBeRenamed, {}), file + ": " + de(TextId::CannotBeRenamed, {}),
       "said already"},
      {"", "", "empty"},
      {"it cannot be read, nor written", "it cannot be read, nor written", "not a reason whole"},
  };
  for (const Case& c : cases) EXPECT_EQ(base::Translated(c.english), c.expected) << c.what;
}

// Each reason, filled in, is found again as itself in every language: no
// reason is taken for another.
TEST(Texts, EveryReasonIsFoundAgainAsItself) {
  for (Language language : kAll) {
    SpokenIn spoken(language);
    // The ids from kFirstReason to the end are the reasons, so a text added at the end of TextId
    // is tried here as well.
    for (auto i = static_cast<std::size_t>(base::kFirstReason); i < base::kTextCount; ++i) {
      auto id = static_cast<TextId>(i);
      std::string english =
          base::English(id, {"C:\\UT\\One.u", base::English(TextId::CannotBeRead)});
      // The second argument is a reason too, so a text that uses %2 passes only if the words
      // inside the blank are also turned into the current language.
      EXPECT_EQ(base::Translated(english),
                base::Format(id, {"C:\\UT\\One.u", base::Text(TextId::CannotBeRead)}))
          << base::Info(language).code << ": " << english;
    }
  }
}

// What each language costs the exe: its packed table, at most 3.5 KB (the
// texts of the lock, the left-over file, the link and the other game's
// shortcuts took Greek past 3 KB).
TEST(Texts, BytesPerLanguage) {
  for (Language language : kAll) {
    base::TextTable table = base::TableOf(language);
    std::printf("texts %s: %zu bytes of text", std::string(base::Info(language).code).c_str(),
                table.bytes);
    // A language for which PackedOf gives null has its size printed but is held to no limit.
    if (const auto* p = base::texts::PackedOf(language)) {
      // A code page's upper half turns a table packed in it back into UTF-8.
      std::size_t bytes = p->size + (p->upperHalf ? 128 * sizeof(char16_t) : 0);
      // The upper half costs 128 characters of two bytes, 256 in all, so a table that needs one
      // has 3584 - 256 = 3328 bytes left for its packed text.
      std::printf(", %zu in the exe", bytes);
      EXPECT_LE(bytes, 3584u);
    }
    std::printf("\n");
  }
}

}  // namespace
