/*
 * Turns the text of a mod's description into a ModIdentity and checks the bitmap and icon files
 * that go with it. ReadModDescription walks the text once, line by line; the current section
 * decides how a key is read, and faults are gathered so that one run can tell many of them. After
 * the last line it looks for missing [Mod] keys and derives the remaining names. The checking
 * helpers share one convention: an empty string means sound, anything else is the reason, worded
 * to follow the key or file it concerns. CheckArtwork and CheckIcon work on bytes already in
 * memory and need nothing from the text.
 */
#include "base/mod_description.h"

#include <algorithm>
#include <cstring>

#include "base/case_fold.h"

namespace base {

namespace {

constexpr std::size_t kMaxName = 64, kMaxFileName = 64, kMaxPath = 200, kMaxText = 2000;

// Takes the number of continuation bytes from each lead byte, 9 standing for a byte that cannot
// lead: 0xE2 shifted right by 4 is 14, so two must follow. 0xC0 and 0xC1 are refused because they
// could only encode ASCII in overlong form.
bool ValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
    // For a sequence of several bytes this also refuses one cut off by the end of the text, which
    // keeps the reads of s[i + k] below within bounds.
    if (n == 9 || (n && c < 0xC2) || i + n >= s.size() + (n ? 0 : 1)) return false;
    for (std::size_t k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n + 1;
  }
  return true;
}

bool HasControl(std::string_view s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// The text must be longer than the ending, so ".ini" alone does not count as a name ending in
// ".ini".
bool EndsWithNoCase(std::string_view s, std::string_view tail) {
  return s.size() > tail.size() &&
         EqualNoCase(std::string(s.substr(s.size() - tail.size())), std::string(tail));
}

// A name Windows gives to a device in any folder: "CON", "com1.ini".
bool DeviceName(std::string_view name) {
  // What follows the first dot is ignored, so "com1.ini" is judged as "com1"; without a dot the
  // whole name is the stem.
  std::string stem(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (EqualNoCase(stem, device)) return true;
  if (stem.size() == 4 &&
      (EqualNoCase(stem.substr(0, 3), "COM") || EqualNoCase(stem.substr(0, 3), "LPT")))
    return stem[3] >= '1' && stem[3] <= '9';
  return false;
}

// Empty when `name` is a file name Windows takes as it stands, without a
// folder; else why not.
std::string FileNameFault(std::string_view name) {
  if (name.empty()) return "it is empty";
  if (name.size() > kMaxFileName) return "it is longer than 64 bytes";
  if (HasControl(name)) return "it holds a control character";
  // strchr also matches the NUL that ends its list, so the control character check has to come
  // first; it has already turned away a name holding a NUL.
  for (char c : name)
    if (std::strchr("<>:\"/\\|?*", c))
      return std::string("a bare file name is needed, without '") + c + "'";
  if (name.find(' ') != std::string_view::npos) return "it holds a blank";
  if (name.back() == '.') return "Windows drops a dot at the end of a file name";
  if (DeviceName(name)) return "Windows keeps that name for a device";
  return std::string();
}

std::string PathFault(std::string_view path, std::string_view ending) {
  if (path.empty()) return "it is empty";
  if (path.size() > kMaxPath) return "it is longer than 200 bytes";
  if (HasControl(path)) return "it holds a control character";
  // A colon is refused anywhere, which covers drive letters such as "C:art.bmp" as well as full
  // paths.
  if (path[0] == '/' || path[0] == '\\' || path.find(':') != std::string_view::npos)
    return "a path relative to the description is needed";
  if (!ending.empty() && !EndsWithNoCase(path, ending))
    return "it must end in " + std::string(ending);
  for (char c : path)
    if (std::strchr("<>\"|?*", c)) return std::string("a path cannot hold '") + c + "'";
  return std::string();
}

// The blanks %1..%9 a text holds, one bit each.
unsigned Blanks(std::string_view text) {
  // Bit 0 stands for %1 and bit 8 for %9: a text with %1 and %3 gives 5. Repeats and order leave
  // no trace, so translations may move or repeat a blank.
  unsigned bits = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9')
      bits |= 1u << (text[i + 1] - '1');
  return bits;
}

std::string Trim(std::string_view s) {
  // The carriage return is dropped at the end alone, where splitting at '\n' leaves it in files
  // with Windows line ends.
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return std::string(s.substr(a, b - a));
}

struct Reader {
  ModDescription& out;
  std::vector<DescriptionMistake> mistakes;
  void Mistake(int line, std::string what) { mistakes.push_back({line, std::move(what)}); }
};

}  // namespace

// Starts from a fresh identity, so optional keys that are not given, such as SaveExtension, keep
// their defaults. The publisher is cleared instead, so that its absence can be noticed at the end
// and the mod's name put there. The two early returns, for size and encoding, leave before the
// derived names are set.
std::vector<DescriptionMistake> ReadModDescription(std::string_view text, ModDescription& out) {
  Reader r{out, {}};
  ModIdentity& mod = out.identity;
  mod = ModIdentity{};
  mod.builtIn = false;
  mod.publisher.clear();
  if (text.size() > kMaxDescriptionSize) {
    r.Mistake(0, "the description is larger than 64 KB");
    return r.mistakes;
  }
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (!ValidUtf8(text)) {
    r.Mistake(0, "the description is not UTF-8 text");
    return r.mistakes;
  }
  // Other marks a section already reported as faulty; its keys are passed over in silence, so one
  // wrong heading does not bring a mistake for each line below it.
  enum class In { Nothing, Mod, Texts, Other } in = In::Nothing;
  Language language = Language::English;
  int modLine = 0;
  // Sections are kept here too, as "[" and the name. A newline cannot occur within a line, so it
  // separates section and key without ambiguity.
  std::vector<std::string> seen;  // "section\nkey", for keys given twice
  std::string section;
  bool haveName = false, haveShort = false, haveIni = false, havePackage = false,
       haveArtwork = false;
  int line = 0;
  // The <= gives a last line without a newline its turn; end is then the text's size and start
  // moves one past it, which ends the loop.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string content = Trim(text.substr(start, end - start));
    start = end + 1;
    ++line;
    if (content.empty() || content[0] == ';' || content[0] == '#') continue;
    if (content.front() == '[') {
      // A lone "[" fails here as well, since its last character is no ']', so the content has at
      // least two characters when 2 is taken from its size below.
      if (content.back() != ']') {
        r.Mistake(line, "a section's name ends in ']'");
        in = In::Other;
        continue;
      }
      section = content.substr(1, content.size() - 2);
      bool again = false;
      for (const std::string& s : seen) again |= s == "[" + section;
      seen.push_back("[" + section);
      // A repeated section is reported but still read, and its keys are compared with those of the
      // first one, as both share the same name.
      if (again) r.Mistake(line, "section [" + section + "] is given twice");
      if (section == "Mod") {
        in = In::Mod;
        modLine = line;
      } else if (section.rfind("Texts.", 0) == 0 && section.size() == 8 &&
                 LanguageFromCode(section.substr(6)) && section[6] >= 'a' && section[7] >= 'a') {
        in = In::Texts;
        language = *LanguageFromCode(section.substr(6));
      } else {
        in = In::Other;
        r.Mistake(line, "unknown section [" + section +
                            "]: [Mod] and [Texts.<language>] (en, de, fr, it, es, pt, ru, nl, ca, "
                            "el) are allowed");
      }
      continue;
    }
    // The first '=' divides the line, so a value may hold further ones.
    std::size_t equals = content.find('=');
    if (equals == std::string::npos) {
      r.Mistake(line, "a line is \"key=value\", a [section], or a comment after ';'");
      continue;
    }
    std::string key = Trim(content.substr(0, equals));
    std::string value = Trim(content.substr(equals + 1));
    if (in == In::Nothing) {
      r.Mistake(line, "\"" + key + "\" comes before any section: [Mod] first");
      continue;
    }
    if (in == In::Other) continue;  // told at its section
    bool twice = false;
    for (const std::string& s : seen) twice |= s == section + "\n" + key;
    // A key is noted before its value is judged. A second one is therefore refused even when the
    // first was faulty, and the first accepted value stands.
    seen.push_back(section + "\n" + key);
    if (twice) {
      r.Mistake(line, key + " is given twice");
      continue;
    }
    // Reports a fault, if there is one, and tells whether the value passed. Chained with &&, it
    // stops at the first fault, so a value gets one mistake at most.
    auto check = [&](const std::string& fault) {
      if (!fault.empty()) r.Mistake(line, key + "=" + value + ": " + fault);
      return fault.empty();
    };
    if (in == In::Texts) {
      const NamedText* named = nullptr;
      for (const NamedText& t : TextsNamingTheMod())
        if (key == t.name) named = &t;
      if (!named) {
        std::string names;
        for (const NamedText& t : TextsNamingTheMod())
          names += std::string(names.empty() ? "" : ", ") + t.name;
        r.Mistake(line, "unknown text \"" + key + "\": the texts that name the mod are " + names);
        continue;
      }
      std::string said;
      // Backslash and 'n' become one newline; a backslash before another character stays as
      // written. The length and control character checks come after this, on the text as it will
      // be shown.
      for (std::size_t i = 0; i < value.size(); ++i)
        if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'n') {
          said += '\n';
          ++i;
        } else {
          said += value[i];
        }
      if (said.empty()) {
        r.Mistake(line, key + ": the text is empty");
      } else if (said.size() > kMaxText) {
        r.Mistake(line, key + ": the text is longer than 2000 bytes");
      } else if ([&] {
                   for (unsigned char c : said)
                     if ((c < 0x20 && c != '\n') || c == 0x7F) return true;
                   return false;
                 }()) {
        r.Mistake(line, key + ": the text holds a control character (a new line is \\n)");
      } else {
        // The English text sets which blanks are needed. If it holds %1 and %2, want is 3: "%2 %1
        // %2" matches, while "%1" alone gives 1 and is refused.
        unsigned want = Blanks(Text(named->id, Language::English));
        unsigned have = Blanks(said);
        if (want != have) {
          std::string blanks;
          for (int i = 0; i < 9; ++i)
            if (want & (1u << i)) blanks += " %" + std::to_string(i + 1);
          r.Mistake(line, key + ": the text must hold the blanks" +
                              (blanks.empty() ? std::string(" none") : blanks) +
                              ", each once or more, and no others");
        } else {
          mod.texts.push_back({language, named->id, said});
        }
      }
      continue;
    }
    if (key == "Name") {
      // Set even when the value is refused, so that a faulty Name is not also reported as missing
      // at the end. The other required keys do the same.
      haveName = true;
      if (value.empty() || value.size() > kMaxName || HasControl(value))
        r.Mistake(line, "Name: from 1 to 64 bytes of letters, digits, signs and blanks");
      else
        mod.name = value;
    } else if (key == "ShortName") {
      haveShort = true;
      // The short name becomes part of a file name in cleanupName, hence the narrow set of
      // characters. Names such as "CON" pass this test and are caught by FileNameFault below.
      bool ok = !value.empty() && value.size() <= 32;
      for (char c : value)
        ok &= (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_';
      if (!ok)
        r.Mistake(line, "ShortName=" + value + ": from 1 to 32 Latin letters, digits, '-' and '_'");
      else if (EqualNoCase(value, "Ostvane") || EqualNoCase(value, "QuellfrontOstvane"))
        r.Mistake(line, "ShortName=" + value +
                            ": that is Quellfront:Ostvane's, whose shortcuts and entries it "
                            "would take; each mod needs its own");
      else if (check(FileNameFault(value)))
        mod.shortName = value;
    } else if (key == "Ini") {
      haveIni = true;
      if (check(FileNameFault(value)) &&
          check(EndsWithNoCase(value, ".ini") ? "" : "it must end in .ini"))
        mod.ini = value;
    } else if (key == "Package") {
      havePackage = true;
      if (check(FileNameFault(value)) &&
          check(EndsWithNoCase(value, ".umod") ? "" : "it must end in .umod"))
        mod.package = value;
    } else if (key == "Publisher") {
      if (value.empty() || value.size() > kMaxName || HasControl(value))
        r.Mistake(line, "Publisher: from 1 to 64 bytes of letters, digits, signs and blanks");
      else
        mod.publisher = value;
    } else if (key == "SaveExtension") {
      // The size is tested before value[0] is read, so an empty value is refused without touching
      // it. ".usa" has size 4 and passes.
      bool ok = value.size() >= 2 && value.size() <= 9 && value[0] == '.';
      for (std::size_t i = 1; i < value.size(); ++i)
        ok &= (value[i] >= 'A' && value[i] <= 'Z') || (value[i] >= 'a' && value[i] <= 'z') ||
              (value[i] >= '0' && value[i] <= '9');
      if (!ok)
        r.Mistake(line, "SaveExtension=" + value + ": a dot and 1 to 8 Latin letters or digits");
      else
        mod.saveExtension = value;
    } else if (key == "SaveClass") {
      bool ok = !value.empty() && value.size() <= 40 && value[0] != '.';
      for (char c : value)
        ok &= (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_' || c == '-';
      if (!ok)
        r.Mistake(line, "SaveClass=" + value +
                            ": 1 to 40 Latin letters, digits, '.', '-' and '_', not first a dot");
      else
        mod.saveClass = value;
    } else if (key == "Artwork" || key == "Icon" || key == "Embed") {
      haveArtwork |= key == "Artwork";
      ModDescription::FileValue& file = key == "Artwork" ? out.artwork
                                        : key == "Icon"  ? out.icon
                                                         : out.embed;
      const char* ending = key == "Artwork" ? ".bmp" : key == "Icon" ? ".ico" : ".umod";
      // The line is stored with the path, so a fault found later in the file itself can be told at
      // the line that named it. A refused path leaves the previous value.
      if (check(PathFault(value, ending))) file = {value, line};
    } else {
      r.Mistake(line, "unknown key \"" + key +
                          "\" in [Mod]: Name, ShortName, Ini, Package, Artwork, Icon, Embed, "
                          "Publisher, SaveExtension, SaveClass are allowed");
    }
  }
  // Without [Mod] this one mistake stands in place of five about missing keys.
  if (!modLine) {
    r.Mistake(0, "the description has no [Mod] section");
  } else {
    auto need = [&](bool have, const char* what) {
      if (!have) r.Mistake(modLine, std::string("[Mod] needs ") + what);
    };
    need(haveName, "Name= (the mod's name as shown)");
    need(haveShort, "ShortName= (the shortcuts' and folders' name)");
    need(haveIni, "Ini= (the ini file the shortcuts pass the game)");
    need(havePackage, "Package= (the package's file name, beside the program)");
    need(haveArtwork, "Artwork= (a .bmp of 500 by 350)");
  }
  // Derived from the names, so that no two mods share them.
  mod.entryKey = mod.shortName;
  // Takes off the five characters of ".umod": "Abc.umod" gives "Abc".
  mod.product =
      mod.package.size() > 5 ? mod.package.substr(0, mod.package.size() - 5) : mod.package;
  mod.cleanupName = "Install" + mod.shortName + "-cleanup.exe";
  // Done after the loop because Name may come after Publisher or stand anywhere else in the
  // section.
  if (mod.publisher.empty()) mod.publisher = mod.name;
  return r.mistakes;
}

namespace {
// Reads little-endian, so 28 00 00 00 in hex is 40. The top byte is widened to unsigned before its
// shift, as 0x80 << 24 would not fit an int. Callers must make sure that four bytes lie at `at`.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
}  // namespace

std::string CheckArtwork(const std::vector<std::uint8_t>& bmp, std::vector<std::uint8_t>& dib) {
  constexpr std::size_t kFileHeader = 14, kInfoHeader = 40;
  // These 54 bytes cover every fixed header field read below, the last of which ends at offset 50.
  if (bmp.size() < kFileHeader + kInfoHeader || bmp[0] != 'B' || bmp[1] != 'M')
    return "it is no BMP file";
  std::uint32_t bitsAt = U32(bmp, 10), headerSize = U32(bmp, 14);
  auto width = static_cast<std::int32_t>(U32(bmp, 18));
  // Read as signed: a bitmap stored top down has a negative height and so fails the comparison
  // with 350.
  auto height = static_cast<std::int32_t>(U32(bmp, 22));
  std::uint16_t planes = U16(bmp, 26), bitCount = U16(bmp, 28);
  std::uint32_t compression = U32(bmp, 30), colorsUsed = U32(bmp, 46);
  if (headerSize != kInfoHeader)
    return "it has a header of another kind than BITMAPINFOHEADER (40 bytes)";
  if (width != kArtworkWidth || height != kArtworkHeight)
    return "it is " + std::to_string(width) + " by " + std::to_string(height) +
           ", not 500 by 350 (rows bottom up)";
  if (planes != 1 || (bitCount != 8 && bitCount != 24) || compression != 0)
    return "it is not uncompressed with 8 or 24 bits a pixel";
  // With 8 bits a pixel, a count of 0 means the full 256 colours; with 24 bits no palette is
  // taken, whatever the header says.
  std::size_t colors = bitCount == 8 ? (colorsUsed ? colorsUsed : 256) : 0;
  if (colors > 256) return "it names more than 256 colours";
  // Rows are padded to a multiple of 4 bytes. At a width of 500 that gives 500 bytes for 8 bits
  // and 1500 for 24, so the rows take 175000 or 525000 bytes.
  std::size_t stride = (static_cast<std::size_t>(width) * (bitCount / 8) + 3) & ~std::size_t{3};
  std::size_t rows = stride * static_cast<std::size_t>(height);
  std::size_t palette = colors * 4;
  // bitsAt is compared with the size before the subtraction, which would otherwise wrap around. A
  // full palette puts the earliest rows at 54 + 1024 = 1078.
  if (bitsAt < kFileHeader + kInfoHeader + palette || bitsAt > bmp.size() ||
      bmp.size() - bitsAt < rows)
    return "it is cut short";
  dib.assign(bmp.begin() + kFileHeader, bmp.begin() + kFileHeader + kInfoHeader + palette);
  // The rows are joined straight to the palette, so a gap the file may have between them is left
  // out.
  dib.insert(dib.end(), bmp.begin() + bitsAt, bmp.begin() + bitsAt + rows);
  // As the painter takes it: the colours it names, written out.
  dib[32] = static_cast<std::uint8_t>(colors);
  // Offset 32 here is 46 in the file, the colour count, low byte first: 256 is written as 0, 1, 0,
  // 0.
  dib[33] = static_cast<std::uint8_t>(colors >> 8);
  dib[34] = dib[35] = 0;
  return std::string();
}

std::string CheckIcon(const std::vector<std::uint8_t>& ico) {
  if (ico.size() > kMaxIconSize) return "it is larger than 256 KB";
  if (ico.size() < 6 || U16(ico, 0) != 0 || U16(ico, 2) != 1) return "it is no .ico file";
  std::size_t count = U16(ico, 4);
  // The directory is 6 bytes and then 16 for each image, so three images need at least 54 bytes.
  if (count == 0 || 6 + count * 16 > ico.size()) return "its directory of images is cut short";
  // Each image goes into the made program's icon resources as it is.
  if (count > kMaxIconImages) return "it has more than 16 images";
  static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (std::size_t i = 0; i < count; ++i) {
    // An entry's last two fields are the image's size and offset. For the second image the entry
    // starts at 22, so they are read at 30 and 34.
    std::uint32_t size = U32(ico, 6 + i * 16 + 8), at = U32(ico, 6 + i * 16 + 12);
    // The minimum of 40 bytes also keeps the header read and the comparison of eight signature
    // bytes below inside the file.
    if (size < 40 || at > ico.size() || ico.size() - at < size)
      return "image " + std::to_string(i + 1) + " lies outside the file";
    // A bitmap is known by its header size of 40, a PNG image by its signature.
    if (U32(ico, at) != 40 && !std::equal(kPng, kPng + 8, ico.begin() + at))
      return "image " + std::to_string(i + 1) + " is neither a bitmap nor a PNG image";
  }
  return std::string();
}

std::string MistakeText(const DescriptionMistake& mistake) {
  return mistake.line ? "line " + std::to_string(mistake.line) + ": " + mistake.what : mistake.what;
}

}  // namespace base
