// A mod's description: each mistake refused with its line and what is
// allowed; a sound one names the mod in every text, in the author's words
// where given, else in the wizard's own with the mod's names put in.
#include "base/mod_description.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/texts.h"

namespace {

const std::string kSound =
    "[Mod]\n"
    "Name=Kéldra: Рассвет\n"
    "ShortName=Keldra\n"
    "Ini=Keldra.ini\n"
    "Package=KeldraFull.umod\n"
    "Artwork=art\\keldra.bmp\n";

// The sound description with line `at` (1-based) replaced by `line`, or
// `line` added at the end when `at` is 0.
std::string With(int at, const std::string& line) {
  std::string text;
  int n = 0;
  std::size_t start = 0;
  while (start < kSound.size()) {
    // The sound text ends in a newline, so the search finds one each time. Without that last
    // newline `end` would be npos, `end + 1` would wrap to 0 and the loop would start over without
    // end.
    std::size_t end = kSound.find('\n', start);
    ++n;
    text += n == at ? line : kSound.substr(start, end - start);
    text += '\n';
    start = end + 1;
  }
  if (at == 0) text += line + "\n";
  return text;
}

TEST(ModDescription, EachMistakeIsRefusedWithItsLineAndWhatIsAllowed) {
  struct Case {
    std::string text;
    int line;
    const char* says;
  } cases[] = {
      {With(3, "ShortName=Kel dra"), 3, "Latin letters, digits, '-' and '_'"},
      {With(3, "ShortName=CON"), 3, "device"},
      {With(3, "ShortName=Com7"), 3, "device"},
      {With(3, "ShortName="), 3, "from 1 to 32"},
      {With(3, "ShortName=ostvane"), 3, "each mod needs its own"},
      {With(4, "Ini=System\\Keldra.ini"), 4, "bare file name"},
      {With(4, "Ini=..\\Keldra.ini"), 4, "bare file name"},
      {With(4, "Ini=Keldra.txt"), 4, "end in .ini"},
      {With(4, "Ini=My Keldra.ini"), 4, "blank"},
      {With(4, "Ini=NUL.ini"), 4, "device"},
      {With(5, "Package=C:KeldraFull.umod"), 5, "bare file name"},
      {With(5, "Package=KeldraFull.zip"), 5, "end in .umod"},
      {With(6, "Artwork=C:\\art\\keldra.bmp"), 6, "relative to the description"},
      {With(6, "Artwork=keldra.png"), 6, "end in .bmp"},
      {With(2, "Name="), 2, "from 1 to 64 bytes"},
      {With(2, "Name=" + std::string(65, 'x')), 2, "from 1 to 64 bytes"},
      {With(0, "Icon=keldra.bmp"), 7, "end in .ico"},
      {With(0, "Embed=/abs/KeldraFull.umod"), 7, "relative to the description"},
      {With(0, "Ini=Other.ini"), 7, "given twice"},
      {With(0, "Colour=red"), 7, "unknown key \"Colour\""},
      {With(0, "SaveExtension=usa"), 7, "a dot and 1 to 8"},
      {With(0, "[Textes.de]"), 7, "unknown section"},
      {With(0, "[Texts.xx]"), 7, "unknown section"},
      {With(0, "[Texts.de]\nInstalled=Keldra ist installiert"), 8, "the blanks %1"},
      {With(0, "[Texts.de]\nAppTitle=Keldra %1"), 8, "the blanks none"},
      {With(0, "[Texts.fr]\nClosing=Suivant"), 8, "unknown text \"Closing\""},
      {With(0, "[Texts.de]\nAppTitle=Keldra\nAppTitle=Keldra"), 9, "given twice"},
      {With(0, "just words"), 7, "key=value"},
      {With(1, "Name=early"), 1, "before any section"},
      {With(5, ""), 1, "needs Package="},
      {With(6, ""), 1, "needs Artwork="},
      {With(1, "[Other]"), 1, "unknown section"},
      {"[Mod]\nName=\xC3\x28\n", 0, "not UTF-8"},
  };
  for (const Case& c : cases) {
    base::ModDescription out;
    std::vector<base::DescriptionMistake> mistakes = base::ReadModDescription(c.text, out);
    ASSERT_FALSE(mistakes.empty()) << c.text;
    bool found = false;
    // One bad line can lead to further mistakes, so the expected one may stand anywhere in the
    // list, but its line and its words must match in the same entry.
    for (const auto& m : mistakes)
      found |= m.line == c.line && m.what.find(c.says) != std::string::npos;
    EXPECT_TRUE(found) << c.text << "\nfirst: " << base::MistakeText(mistakes.front());
  }
}

TEST(ModDescription, ASoundOneNamesTheModInEveryTextInTheAuthorsWordsOrTheWizards) {
  base::ModDescription out;
  // The doubled backslash puts a backslash and an n into the description, not a line break. The
  // Intro check further down expects the reader to have turned them into a real one.
  std::string text = kSound +
                     "Icon=keldra.ico\nEmbed=KeldraFull.umod\n"
                     "[Texts.de]\nAppTitle=Keldra-Einrichtung\n"
                     "Intro=Zeile eins\\nZeile zwei\n"
                     "Installed=Keldra ist in %1\n";
  ASSERT_TRUE(base::ReadModDescription(text, out).empty());
  EXPECT_EQ(out.artwork.path, "art\\keldra.bmp");
  EXPECT_EQ(out.artwork.line, 6);
  EXPECT_EQ(out.embed.path, "KeldraFull.umod");
  const base::ModIdentity& mod = out.identity;
  EXPECT_FALSE(mod.builtIn);
  // The short name serves as the entry key and inside the cleanup program's name, while the
  // product is the package's name without .umod. Different stems, Keldra and KeldraFull, show
  // which one was used.
  EXPECT_EQ(mod.entryKey, "Keldra");
  EXPECT_EQ(mod.product, "KeldraFull");
  EXPECT_EQ(mod.cleanupName, "InstallKeldra-cleanup.exe");

  // The texts are looked up without passing the mod, so SetMod changes what all later lookups in
  // this process return.
  base::SetMod(mod);
  using base::Language;
  using base::TextId;
  EXPECT_EQ(base::Text(TextId::FormCaption, Language::English), "Kéldra: Рассвет Configuration");
  EXPECT_EQ(base::Text(TextId::AppTitle, Language::English), "Keldra Configuration");
  EXPECT_EQ(base::Text(TextId::Checking, Language::English), "Checking KeldraFull.umod");
  EXPECT_EQ(base::Text(TextId::AppTitle, Language::German), "Keldra-Einrichtung");
  EXPECT_EQ(base::Text(TextId::Intro, Language::German), "Zeile eins\nZeile zwei");
  // Format is given no language and answers in English here, so the author's German Installed does
  // not appear. %1 becomes the folder.
  EXPECT_EQ(base::Format(TextId::Installed, {"C:\\UT"}),
            "KeldraFull.umod was installed into C:\\UT");
  // The author gave German words for other texts but not for this one, so the wizard's German
  // sentence is used with the mod's full name in it.
  EXPECT_EQ(base::Text(TextId::FormCaption, Language::German), "Einrichtung von Kéldra: Рассвет");
  EXPECT_EQ(base::Text(TextId::Checking, Language::Russian), "Проверка KeldraFull.umod");
  // A text that names no mod is the wizard's own.
  EXPECT_EQ(base::Text(TextId::QuitButton, Language::German), "Beenden");
  // Puts the built-in mod back. Without this, tests that run later in the same process would still
  // read Keldra's names.
  base::SetMod(base::ModIdentity{});
  EXPECT_EQ(base::Text(TextId::FormCaption, Language::English), "Quellfront:Ostvane Configuration");
}

TEST(ModDescription, TheArtworkIsOfThePagesSizeUncompressedIn8Or24Bits) {
  auto bmp = [](int width, int height, int bits, int compression) {
    // BMP rows are padded to a multiple of 4 bytes. At 500 pixels both depths come out even: 500 *
    // 8 / 8 = 500 and 500 * 24 / 8 = 1500, so no padding is added.
    std::size_t stride = (static_cast<std::size_t>(width) * bits / 8 + 3) & ~std::size_t{3};
    std::size_t palette = bits == 8 ? 1024 : 0;
    // 54 is the 14-byte file header plus the 40-byte info header, and an 8-bit picture adds 256
    // colours of 4 bytes. A negative height means rows stored from the top down, so only its
    // absolute value counts for the size.
    std::vector<std::uint8_t> b(54 + palette + stride * static_cast<std::size_t>(std::abs(height)));
    auto put = [&](std::size_t at, std::uint32_t v, int n) {
      for (int i = 0; i < n; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put(2, static_cast<std::uint32_t>(b.size()), 4);
    put(10, static_cast<std::uint32_t>(54 + palette), 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(width), 4);
    put(22, static_cast<std::uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, static_cast<std::uint32_t>(bits), 2);
    put(30, static_cast<std::uint32_t>(compression), 4);
    return b;
  };
  std::vector<std::uint8_t> dib;
  EXPECT_EQ(base::CheckArtwork(bmp(500, 350, 8, 0), dib), "");
  // The result is the file without its 14-byte file header: 40 + 1024 + 175000 = 176064 bytes. The
  // same `dib` is passed again below and must then hold 40 + 525000 bytes exactly, so each success
  // replaces what was there.
  EXPECT_EQ(dib.size(), 40 + 1024 + 500u * 350);
  EXPECT_EQ(base::CheckArtwork(bmp(500, 350, 24, 0), dib), "");
  EXPECT_EQ(dib.size(), 40 + 1500u * 350);
  EXPECT_NE(base::CheckArtwork(bmp(500, 351, 8, 0), dib).find("not 500 by 350"), std::string::npos);
  EXPECT_NE(base::CheckArtwork(bmp(500, -350, 8, 0), dib).find("not 500 by 350"),
            std::string::npos);
  EXPECT_NE(base::CheckArtwork(bmp(500, 350, 32, 0), dib).find("uncompressed"), std::string::npos);
  EXPECT_NE(base::CheckArtwork(bmp(500, 350, 8, 1), dib).find("uncompressed"), std::string::npos);
  auto cut = bmp(500, 350, 24, 0);
  // Only the last byte of the pixels goes. The headers still describe the whole picture, so the
  // loss shows only when the sizes are compared with the data.
  cut.resize(cut.size() - 1);
  EXPECT_NE(base::CheckArtwork(cut, dib).find("cut short"), std::string::npos);
  EXPECT_NE(base::CheckArtwork({'P', 'K'}, dib).find("no BMP"), std::string::npos);
}

}  // namespace
