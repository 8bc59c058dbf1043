/*
 * Converts whole files between their stored bytes and UTF-8. DecodeText picks the encoding from
 * the leading mark alone and drops the mark; EncodeText is handed that encoding and writes the
 * mark again. Both ANSI directions share k1252High, and NextUtf8 reads the UTF-8 for ToWindows1252
 * and for the UTF-16 branch of EncodeText.
 */
#include "base/text_encoding.h"

#include <cstdint>

#include "base/texts.h"
#include "base/utf8.h"

namespace base {

namespace {

// 0x80-0x9F are where Windows-1252 differs from Latin-1; its five unused
// bytes stand for the C1 controls of the same value, so that any byte
// converts and comes back.
constexpr std::uint16_t k1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The next code point of well-formed UTF-8; false at a broken sequence.
bool NextUtf8(const std::string& s, std::size_t& i, char32_t& c) {
  auto b = static_cast<unsigned char>(s[i]);
  int extra = b < 0x80 ? 0 : b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 ? 1 : -1;
  if (extra < 0 || i + extra >= s.size() + (extra == 0)) return false;
  // The mask keeps the lead byte's own bits: five, four or three of them for one, two or three
  // following bytes. E2 82 AC gives 0x2, then 0x82, then 0x20AC.
  c = extra == 0 ? b : b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    auto next = static_cast<unsigned char>(s[i + k]);
    if ((next & 0xC0) != 0x80) return false;
    c = (c << 6) | (next & 0x3F);
  }
  i += extra + 1;
  // By now `i` has moved past the sequence even if its value is refused; both callers stop on
  // false.
  return c < 0x110000 && (c < 0xD800 || c > 0xDFFF);
}

}  // namespace

std::string FromWindows1252(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) AppendUtf8(out, c >= 0x80 && c < 0xA0 ? k1252High[c - 0x80] : c);
  return out;
}

bool ToWindows1252(const std::string& utf8, std::string& bytes) {
  bytes.clear();
  bytes.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c;
    if (!NextUtf8(utf8, i, c)) return false;
    if (c < 0x80 || (c >= 0xA0 && c < 0x100)) {
      bytes += static_cast<char>(c);
      continue;
    }
    // U+0080 to U+009F come here too: U+0081 is found at index 1 and becomes byte 0x81, while
    // U+0080 is not in the table and fails.
    int found = -1;
    for (int k = 0; k < 32 && found < 0; ++k)
      if (k1252High[k] == c) found = k;
    if (found < 0) return false;
    bytes += static_cast<char>(0x80 + found);
  }
  return true;
}

bool DecodeText(const std::string& bytes, DecodedText& decoded, std::string& why) {
  // Bytes shorter than the mark compare unequal, so an empty file falls through to ANSI.
  auto starts = [&](const char* mark, std::size_t n) { return bytes.compare(0, n, mark, n) == 0; };
  decoded.text.clear();
  if (starts("\xEF\xBB\xBF", 3)) {
    decoded.encoding = TextEncoding::Utf8Bom;
    decoded.text = bytes.substr(3);
    return true;
  }
  if (starts("\xFE\xFF", 2)) {
    why = English(TextId::BigEndian);
    return false;
  }
  if (!starts("\xFF\xFE", 2)) {
    decoded.encoding = TextEncoding::Ansi;
    decoded.text = FromWindows1252(bytes);
    return true;
  }
  decoded.encoding = TextEncoding::Utf16Le;
  // The mark is two bytes itself, so the whole size is odd exactly when the text ends in half a
  // unit.
  if (bytes.size() % 2) {
    why = English(TextId::HalfCharacter);
    return false;
  }
  auto unit = [&](std::size_t at) {
    return static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                 static_cast<unsigned char>(bytes[at + 1]) << 8);
  };
  decoded.text.reserve(bytes.size() / 2);
  for (std::size_t at = 2; at < bytes.size(); at += 2) {
    char32_t c = unit(at);
    if (c >= 0xD800 && c <= 0xDBFF && at + 3 < bytes.size() && unit(at + 2) >= 0xDC00 &&
        unit(at + 2) <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
      // Steps over the low surrogate; the loop's own step then passes the high one.
      at += 2;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      why = English(TextId::HalfCharacter);
      return false;
    }
    AppendUtf8(decoded.text, c);
  }
  return true;
}

bool EncodeText(const std::string& utf8, TextEncoding encoding, std::string& bytes,
                std::string& why) {
  // After a false return `bytes` may hold the part converted so far.
  bytes.clear();
  switch (encoding) {
    case TextEncoding::Utf8Bom:
      bytes = "\xEF\xBB\xBF" + utf8;
      return true;
    case TextEncoding::Ansi:
      if (ToWindows1252(utf8, bytes)) return true;
      why = English(TextId::NoPlaceInCodePage);
      return false;
    case TextEncoding::Utf16Le:
      break;
  }
  bytes = "\xFF\xFE";
  // Enough for any text: one byte of UTF-8 becomes at most two of UTF-16, as ASCII does.
  bytes.reserve(2 + utf8.size() * 2);
  auto put = [&](char32_t u) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  };
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c;
    if (!NextUtf8(utf8, i, c)) {
      why = English(TextId::NotWellFormed);
      return false;
    }
    if (c >= 0x10000) {
      // U+1F600 leaves 0xF600, whose upper bits 0x3D give D83D and lower ten bits 0x200 give DE00.
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c);
    }
  }
  return true;
}

}  // namespace base
