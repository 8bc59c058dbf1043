/*
 * Finds a font that can show text whose letters the form's face lacks. FontFor measures the text
 * in the given font first and goes on to other faces when a letter is missing. It tries them in
 * list order, makes a font when its face is first reached, and stops at the first without gaps.
 * Faces, fonts and answers are kept between calls, so a repeated text costs one measurement and a
 * lookup.
 */
#include "ui/win32/glyph_fallback.h"

#include <algorithm>

namespace ui::win32 {

namespace {

// How many of `text`'s letters the font selected into `dc` lacks.
std::size_t MissingLetters(HDC dc, const std::wstring& text) {
  std::vector<WORD> glyphs(text.size());
  if (GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                       GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
    return 0;  // nothing known: the face stays
  std::size_t missing = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    wchar_t c = text[i];
    // Controls and the halves of a pair beyond the first plane say nothing.
    if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF)) continue;
    if (glyphs[i] == 0xFFFF) ++missing;
  }
  return missing;
}

// The system reports a face once for each character set it covers, so names already listed are
// skipped. That also keeps the message face, put in first, at the front.
int CALLBACK AddFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM list) {
  auto& faces = *reinterpret_cast<std::vector<std::wstring>*>(list);
  // Vertical faces ("@...") and raster faces at fixed sizes do not serve.
  if (font->lfFaceName[0] != L'@' && (type & TRUETYPE_FONTTYPE) &&
      std::find(faces.begin(), faces.end(), font->lfFaceName) == faces.end())
    faces.push_back(font->lfFaceName);
  return 1;
}

}  // namespace

bool MessageFont(LOGFONTW& font) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return false;
  font = metrics.lfMessageFont;
  return true;
}

std::wstring FaceOf(HDC dc, HFONT font) {
  platform::win32::ScopedSelect selected(dc, font);
  wchar_t face[LF_FACESIZE] = L"";
  // This is the face the system mapped the font to, which can differ from the name the font was
  // created with.
  GetTextFaceW(dc, LF_FACESIZE, face);
  return face;
}

const std::vector<std::wstring>& GlyphFallback::Faces(HDC dc) {
  if (facesRead_) return faces_;
  facesRead_ = true;
  LOGFONTW message{};
  if (MessageFont(message)) faces_.push_back(message.lfFaceName);
  LOGFONTW all{};
  all.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(dc, &all, AddFace, reinterpret_cast<LPARAM>(&faces_), 0);
  return faces_;
}

HFONT GlyphFallback::FontOf(Candidate& candidate, const LOGFONTW& like) {
  if (!candidate.font) {
    LOGFONTW info = like;
    lstrcpynW(info.lfFaceName, candidate.face.c_str(), LF_FACESIZE);
    // The given font's own character set could steer the system to another face than the one
    // named.
    info.lfCharSet = DEFAULT_CHARSET;
    candidate.font.reset(CreateFontIndirectW(&info));
  }
  return candidate.font.get();
}

HFONT GlyphFallback::FontFor(HDC dc, HFONT given, const std::wstring& text) {
  {
    platform::win32::ScopedSelect selected(dc, given);
    if (MissingLetters(dc, text) == 0) return given;
  }
  LOGFONTW like{};
  GetObjectW(given, sizeof like, &like);
  if (given == answersBase_)
    for (const Answer& answer : answers_)
      if (answer.height == like.lfHeight && answer.text == text) return answer.font;
  // The answers hold for one base font, and the limit keeps the list from growing without end.
  if (answers_.size() >= 256 || given != answersBase_) answers_.clear();
  answersBase_ = given;
  HFONT best = given;
  // One more than can be missing, so the first usable face is taken even if it lacks every letter.
  // For three letters this starts at 4: a face lacking 3 is taken, a later one lacking 1 replaces
  // it, and a tie keeps the earlier face.
  std::size_t fewest = text.size() + 1;
  for (const std::wstring& face : Faces(dc)) {
    auto known = std::find_if(fonts_.begin(), fonts_.end(), [&](const Candidate& c) {
      return c.face == face && c.height == like.lfHeight;
    });
    if (known == fonts_.end()) {
      // Growing the list may move its entries, but their font handles stay the same, so those held
      // in answers_ remain good.
      fonts_.push_back(Candidate{face, like.lfHeight, platform::win32::UniqueFont()});
      known = fonts_.end() - 1;
    }
    HFONT font = FontOf(*known, like);
    if (!font) continue;
    platform::win32::ScopedSelect selected(dc, font);
    std::size_t missing = MissingLetters(dc, text);
    if (missing < fewest) fewest = missing, best = font;
    if (missing == 0) break;
  }
  answers_.push_back(Answer{text, like.lfHeight, best});
  return best;
}

GlyphFallback& SharedGlyphFallback() {
  static GlyphFallback fallback;
  return fallback;
}

}  // namespace ui::win32
