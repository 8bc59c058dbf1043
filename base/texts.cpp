#include "base/texts.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/inflate.h"
#include "base/mod_identity.h"
#include "base/short_sort.h"
#include "base/texts/tables.h"
#include "base/utf8.h"

namespace base {

namespace {
Language current = Language::English;

constexpr std::size_t kNoBlank = std::string_view::npos;

// A blank to fill in, %1 to %9, at `i`.
bool IsBlank(std::string_view text, std::size_t i) {
  return i + 1 < text.size() && text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9';
}

std::size_t FindBlank(std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (IsBlank(text, i)) return i;
  return kNoBlank;
}

using Blanks = std::array<std::string_view, 9>;

// Whether `text` is `pattern` with each blank filled by some text (maybe none),
// the earliest fit first; what filled them in `blanks`. Recurses once a blank.
bool Match(std::string_view pattern, std::string_view text, Blanks& blanks) {
  std::size_t blank = FindBlank(pattern);
  std::string_view literal = pattern.substr(0, blank);
  if (text.substr(0, literal.size()) != literal) return false;
  text.remove_prefix(literal.size());
  if (blank == kNoBlank) return text.empty();
  auto n = static_cast<std::size_t>(pattern[blank + 1] - '1');
  std::string_view rest = pattern.substr(blank + 2);
  std::string_view after = rest.substr(0, FindBlank(rest));
  if (after.empty()) {  // the pattern's end (two blanks side by side fit no text for sure)
    blanks[n] = text;
    return rest.empty();
  }
  for (std::size_t at = text.find(after); at != std::string_view::npos;
       at = text.find(after, at + 1)) {
    blanks[n] = text.substr(0, at);
    if (Match(rest, text.substr(at), blanks)) return true;
  }
  return false;
}

struct Reason {
  TextId id;
  std::string_view english;
  std::size_t fixed;  // its characters that are no blank
};

// The reasons, the most particular (the most fixed words) first, so that
// "%1: %2" is tried only when no reason of more words fits.
const std::vector<Reason>& ReasonsToTry() {
  static const std::vector<Reason> reasons = [] {
    std::vector<Reason> all;
    for (auto i = static_cast<std::size_t>(kFirstReason); i < kTextCount; ++i) {
      std::string_view english = Text(static_cast<TextId>(i), Language::English);
      std::size_t fixed = english.size();
      for (std::size_t at = 0; at < english.size(); ++at)
        if (IsBlank(english, at)) fixed -= 2;
      all.push_back({static_cast<TextId>(i), english, fixed});
    }
    SortShortList(all, [](const Reason& a, const Reason& b) { return a.fixed > b.fixed; });
    return all;
  }();
  return reasons;
}

// Only English reasons fit, so a text already in the player's language is
// left alone; `depth` bounds reasons within reasons.
std::string TranslatedIn(std::string_view english, int depth) {
  if (current == Language::English || depth > 4) return std::string(english);
  for (const Reason& reason : ReasonsToTry()) {
    Blanks blanks;
    if (!Match(reason.english, english, blanks)) continue;
    std::array<std::string, 9> said;
    bool changed = false;
    for (std::size_t i = 0; i < blanks.size(); ++i) {
      said[i] = TranslatedIn(blanks[i], depth + 1);
      changed |= said[i] != blanks[i];
    }
    // "%1: %2" alone says nothing: a text in another language, or a path
    // and the system's words, stay as they came.
    if (!changed && reason.id == TextId::ReasonOf) return std::string(english);
    return Format(Text(reason.id), {said[0], said[1], said[2], said[3], said[4], said[5], said[6],
                                    said[7], said[8]});
  }
  return std::string(english);
}
}  // namespace

Language CurrentLanguage() { return current; }

const texts::PackedTable* texts::PackedOf(Language language) {
  switch (language) {
    case Language::German:
      return &texts::kGerman;
    case Language::French:
      return &texts::kFrench;
    case Language::Italian:
      return &texts::kItalian;
    case Language::Spanish:
      return &texts::kSpanish;
    case Language::Portuguese:
      return &texts::kPortuguese;
    case Language::Russian:
      return &texts::kRussian;
    case Language::Dutch:
      return &texts::kDutch;
    case Language::Catalan:
      return &texts::kCatalan;
    case Language::Greek:
      return &texts::kGreek;
    case Language::English:
      break;
  }
  return &texts::kPackedEnglish;
}

namespace {
TextTable BuiltInTableOf(Language language) {
  const texts::PackedTable* packed = texts::PackedOf(language);
  // Unpacked when first asked for, and kept: a language is one of a few KB.
  static std::string unpacked[kLanguageCount];
  std::string& table = unpacked[static_cast<std::size_t>(language)];
  if (table.empty()) {
    // The other languages were packed with the English texts as a preset
    // dictionary: inflating after them, their stream refers back into them.
    std::vector<std::uint8_t> bytes;
    if (language != Language::English) {
      TextTable english = BuiltInTableOf(Language::English);
      bytes.assign(english.texts, english.texts + english.bytes - 1);
    }
    std::size_t dictionary = bytes.size();
    if (!Inflate(packed->data, packed->size, bytes, dictionary + packed->unpackedSize) ||
        bytes.size() != dictionary + packed->unpackedSize) {
      // Cannot happen with the tables built in.
      if (language == Language::English) return {"", 1};
      return BuiltInTableOf(Language::English);
    }
    auto from = bytes.begin() + static_cast<std::ptrdiff_t>(dictionary);
    if (!packed->upperHalf) {
      table.assign(from, bytes.end());
    } else {
      table.reserve(packed->unpackedSize * 2);
      for (; from != bytes.end(); ++from)
        if (*from < 0x80)
          table += static_cast<char>(*from);
        else
          AppendUtf8(table, packed->upperHalf[*from - 0x80]);
    }
  }
  return {table.c_str(), table.size() + 1};
}
}  // namespace

TextTable TableOf(Language language) {
  if (Mod().builtIn) return BuiltInTableOf(language);
  // Another mod's: made once per language, with its names and its own words.
  static std::string personal[kLanguageCount];
  static unsigned madeFor[kLanguageCount];
  std::string& table = personal[static_cast<std::size_t>(language)];
  if (table.empty() || madeFor[static_cast<std::size_t>(language)] != ModGeneration()) {
    madeFor[static_cast<std::size_t>(language)] = ModGeneration();
    TextTable builtIn = BuiltInTableOf(language);
    table = PersonalTable({builtIn.texts, builtIn.bytes - 1}, language);
  }
  return {table.c_str(), table.size() + 1};
}

void SetLanguage(Language language) {
  // Unpacked here, before any worker thread asks for a text (English too,
  // which the log's reasons are matched in).
  TableOf(Language::English);
  TableOf(language);
  current = language;
}

std::string_view Text(TextId id, Language language) {
  if (id == TextId::None || id >= TextId::Count) return {};
  TextTable table = TableOf(language);
  // A few dozen short texts: walking to the one asked for costs nothing
  // against drawing it, and keeps the table free of pointers.
  const char* text = table.texts;
  const char* end = table.texts + table.bytes;
  for (std::size_t i = 1; i < static_cast<std::size_t>(id) && text < end; ++i)
    text += std::char_traits<char>::length(text) + 1;
  if (text >= end) return {};
  return text;
}

std::string_view Text(TextId id) { return Text(id, current); }

std::string Format(std::string_view text, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(text.size() + 64);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsBlank(text, i)) {
      std::size_t n = static_cast<std::size_t>(text[i + 1] - '1');
      if (n < args.size()) out += *(args.begin() + n);
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string Format(TextId id, std::initializer_list<std::string_view> args) {
  return Format(Text(id), args);
}

std::string English(TextId id, std::initializer_list<std::string_view> args) {
  return Format(Text(id, Language::English), args);
}

std::string Translated(std::string_view english) {
  // Longer than any box shows: a name from outside (a package's line) made
  // it so, and the search for reasons in it would only cost time.
  constexpr std::size_t kLongest = 8192;
  if (english.size() > kLongest) return std::string(english);
  return TranslatedIn(english, 0);
}

std::vector<std::string> Lines(TextId id) {
  std::string_view text = Text(id);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find('\n', start);
    lines.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace base
