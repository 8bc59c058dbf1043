#include "base/texts.h"

#include <cstdint>

#include "base/inflate.h"
#include "base/texts/tables.h"

namespace base {

namespace {
Language current = Language::English;
}  // namespace

Language CurrentLanguage() { return current; }

const texts::PackedTable* PackedOf(Language language) {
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
  return nullptr;
}

TextTable TableOf(Language language) {
  const texts::PackedTable* packed = PackedOf(language);
  if (!packed) return texts::kEnglish;
  // Unpacked when first asked for, and kept: a language is one of a few KB.
  static std::string unpacked[kLanguageCount];
  std::string& table = unpacked[static_cast<std::size_t>(language)];
  if (table.empty()) {
    std::vector<std::uint8_t> bytes;
    if (!Inflate(packed->data, packed->size, bytes, packed->unpackedSize) ||
        bytes.size() != packed->unpackedSize)
      return texts::kEnglish;  // cannot happen with the tables built in
    table.assign(bytes.begin(), bytes.end());
  }
  return {table.c_str(), table.size() + 1};
}

void SetLanguage(Language language) {
  // Unpacked here, before any worker thread asks for a text.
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
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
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
