#pragma once
// Text files of the game's (its ini files, its record) in the encoding they
// were written in: edited as UTF-8, written back in their own encoding with
// their own mark and line ends, so that every line not edited keeps its bytes.
#include <string>

namespace base {

enum class TextEncoding {
  Ansi,     // no mark: the game's code page, Windows-1252
  Utf8Bom,  // EF BB BF
  Utf16Le,  // FF FE
};

struct DecodedText {
  std::string text;  // UTF-8, without the mark
  TextEncoding encoding = TextEncoding::Ansi;
};

// False, with the reason in `why`, for text that cannot be read faithfully
// (a big-endian mark, an odd number of UTF-16 bytes, a lone surrogate).
bool DecodeText(const std::string& bytes, DecodedText& decoded, std::string& why);
// False, with the reason in `why`, when a character cannot be written in
// `encoding` (one outside Windows-1252 in an ANSI file).
bool EncodeText(const std::string& utf8, TextEncoding encoding, std::string& bytes,
                std::string& why);

// Windows-1252 bytes as UTF-8; every byte comes back from ToWindows1252.
std::string FromWindows1252(const std::string& bytes);
// False when a character has no Windows-1252 byte.
bool ToWindows1252(const std::string& utf8, std::string& bytes);

}  // namespace base
