#include "app/form_font.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/texts.h"
#include "platform/win32/unicode.h"
#include "ui/win32/glyph_fallback.h"
#include "ui/win32/view.h"
#include "wizard/layout.h"

namespace app {

namespace {

const wizard::ControlLayout& Row(std::string_view name) {
  return wizard::kControlLayout[wizard::LayoutRow(name)];
}

FormFont CreateFormFont(const std::wstring& face, int height) {
  FormFont made;
  made.font.reset(CreateFontW(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              DEFAULT_PITCH | FF_SWISS, face.c_str()));
  made.height = height;
  platform::win32::ScopedWindowDC dc(nullptr);
  made.face = ui::win32::FaceOf(dc.get(), made.font.get());
  return made;
}

// How the texts sit with a font: whether every fixed text (label, check
// boxes, buttons) keeps whole, and whether the memo's lines do too.
struct Fit {
  bool fixedTexts = false;
  bool memo = false;
};

Fit TextsFit(HFONT font, int dpi, const std::vector<std::string>& intro,
             const std::vector<std::string>& closing) {
  platform::win32::ScopedWindowDC dc(nullptr);
  platform::win32::ScopedSelect selected(dc.get(), font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc.get(), &metrics);
  auto width = [&](const std::string& text) {
    std::wstring wide = platform::win32::Widen(text);
    SIZE size{};
    GetTextExtentPoint32W(dc.get(), wide.c_str(), static_cast<int>(wide.size()), &size);
    return static_cast<int>(size.cx);
  };
  auto scale = [dpi](int value) { return ui::win32::ScaleForDpi(value, dpi); };
  const int panelWidth = Row("Panel1").width;

  Fit fit;
  fit.fixedTexts = true;
  // Labels and check boxes grow to their text, up to the panel's edge.
  const auto& label = Row("Label1");
  if (width(std::string(base::Text(label.caption))) > scale(panelWidth - label.left - 2))
    fit.fixedTexts = false;
  // A check box's text follows its box and a gap.
  for (const char* name : {"CheckBox1", "CheckBox2", "CheckBox3"}) {
    const auto& box = Row(name);
    if (width(std::string(base::Text(box.caption))) + scale(13 + 4) + 1 >
        scale(panelWidth - box.left - 2))
      fit.fixedTexts = false;
  }
  for (const char* name : {"Button1", "bnNext"}) {
    const auto& button = Row(name);
    if (width(std::string(base::Text(button.caption))) + scale(8) > scale(button.width))
      fit.fixedTexts = false;
  }

  // The memo: its sunken edge and the edit control's margins (about a
  // character's width in all) come off its width; whole when no line wraps
  // and all of them show without scrolling.
  const auto& memo = Row("Memo1");
  int memoWidth = scale(memo.width) - 2 * scale(2) - metrics.tmAveCharWidth - 2;
  int memoHeight = scale(memo.height) - 2 * scale(2);
  fit.memo = true;
  for (const auto* lines : {&intro, &closing}) {
    if (static_cast<int>(lines->size()) * metrics.tmHeight > memoHeight) fit.memo = false;
    for (const std::string& line : *lines)
      if (width(line) > memoWidth) fit.memo = false;
  }
  return fit;
}

// The face the system uses for the text of its own boxes, and its height at `dpi`.
std::wstring MessageFace(int dpi, int& height) {
  LOGFONTW message{};
  height = 0;
  if (!ui::win32::MessageFont(message)) return L"";
  platform::win32::ScopedWindowDC dc(nullptr);
  int screenDpi = GetDeviceCaps(dc.get(), LOGPIXELSY);
  height = MulDiv(std::abs(message.lfHeight), dpi, screenDpi > 0 ? screenDpi : 96);
  return message.lfFaceName;
}

// `face`, when it has every letter of the form's texts; else the face that
// has them (the one folder names in other scripts are drawn in).
std::wstring FaceWithAllLetters(const std::wstring& face, int height,
                                const std::vector<std::string>& intro) {
  std::string all;
  for (const std::string& line : intro) all += line;
  for (const auto& row : wizard::kControlLayout) all += base::Text(row.caption);
  all += base::Text(wizard::kFormLayout.caption);
  FormFont probe = CreateFormFont(face, height);
  platform::win32::ScopedWindowDC dc(nullptr);
  HFONT font = ui::win32::SharedGlyphFallback().FontFor(dc.get(), probe.font.get(),
                                                        platform::win32::Widen(all));
  return font == probe.font.get() ? face : ui::win32::FaceOf(dc.get(), font);
}

}  // namespace

FormFont MakeFormFont(int dpi, const std::vector<std::string>& intro,
                      const std::vector<std::string>& closing) {
  auto fits = [&](const FormFont& candidate) {
    return TextsFit(candidate.font.get(), dpi, intro, closing);
  };
  // The designed face at its size, even where the memo's lines then wrap:
  // the memo scrolls, and a wrapped line reads better than a tiny one.
  const int design = ui::win32::ScaleForDpi(-wizard::kFormLayout.fontHeight, dpi);
  const std::wstring designedFace =
      platform::win32::Widen(std::string(wizard::kFormLayout.fontName));
  // It has Latin letters only: Cyrillic or Greek would show as boxes.
  if (base::Info(base::CurrentLanguage()).latinLetters) {
    FormFont designed = CreateFormFont(designedFace, design);
    if (fits(designed).fixedTexts) return designed;
  }

  // The system's own face, at its size or at the designed one.
  int ownHeight = 0;
  std::wstring face = MessageFace(dpi, ownHeight);
  if (face.empty()) face = designedFace;
  if (ownHeight <= 0) ownHeight = design;
  face = FaceWithAllLetters(face, ownHeight, intro);
  // Where both keep the fixed texts whole, the one that keeps the memo whole too.
  FormFont chosen;
  for (int height : {ownHeight, design}) {
    FormFont own = CreateFormFont(face, height);
    Fit fit = fits(own);
    if (!fit.fixedTexts) continue;
    if (fit.memo) return own;
    if (!chosen.font) chosen = std::move(own);
  }
  if (chosen.font) return chosen;
  // Smaller only as a last resort, and never below a readable size.
  const int readable = ui::win32::ScaleForDpi(kReadableFontHeight, dpi);
  for (int height = std::min(ownHeight, design) - 1;; --height) {
    FormFont smaller = CreateFormFont(face, std::max(height, readable));
    if (height <= readable || fits(smaller).fixedTexts) return smaller;
  }
}

void FontProperties::Publish(HWND form, const FormFont& font) {
  SetPropW(form, kFontHeightProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(font.height)));
  face_.reset(GlobalAddAtomW(font.face.c_str()));
  SetPropW(form, kFontFaceProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(face_.get())));
}

void FontProperties::Remove(HWND form) {
  RemovePropW(form, kFontHeightProperty);
  RemovePropW(form, kFontFaceProperty);
}

}  // namespace app
