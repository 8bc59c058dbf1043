#include "app/form_font.h"

#include <string>
#include <vector>

#include "platform/win32/unicode.h"
#include "platform/win32/view.h"
#include "wizard/layout.h"

namespace app {

namespace {

const wizard::ControlLayout& Row(std::string_view name) {
  return wizard::kControlLayout[wizard::LayoutRow(name)];
}

win32::UniqueFont CreateFormFont(int height) {
  const wizard::FormLayout& layout = wizard::kFormLayout;
  return win32::UniqueFont(CreateFontW(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                       DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                                       win32::Widen(std::string(layout.fontName)).c_str()));
}

// Whether each text fits the room its control gives it with this font.
bool TextsFit(HFONT font, int dpi, const std::vector<std::string>& intro,
              const std::vector<std::string>& closing) {
  win32::ScopedWindowDC dc(nullptr);
  win32::ScopedSelect selected(dc.get(), font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc.get(), &metrics);
  auto width = [&](const std::string& text) {
    std::wstring wide = win32::Widen(text);
    SIZE size{};
    GetTextExtentPoint32W(dc.get(), wide.c_str(), static_cast<int>(wide.size()), &size);
    return static_cast<int>(size.cx);
  };
  auto scale = [dpi](int value) { return win32::ScaleForDpi(value, dpi); };

  // The memo: its sunken edge and the edit control's margins (about a
  // character's width in all) come off its width; no line may wrap, and all
  // twelve lines must show.
  const auto& memo = Row("Memo1");
  int memoWidth = scale(memo.width) - 2 * scale(2) - metrics.tmAveCharWidth - 2;
  int memoHeight = scale(memo.height) - 2 * scale(2);
  for (const auto* lines : {&intro, &closing}) {
    if (static_cast<int>(lines->size()) * metrics.tmHeight > memoHeight) return false;
    for (const std::string& line : *lines)
      if (width(line) > memoWidth) return false;
  }
  // Label1 runs to its text's end, which must stay on the panel.
  const auto& label = Row("Label1");
  if (width(std::string(label.caption)) > scale(Row("Panel1").width - label.left - 2)) return false;
  // A check box's text follows its box and a gap.
  for (const char* name : {"CheckBox1", "CheckBox2", "CheckBox3"}) {
    const auto& box = Row(name);
    if (width(std::string(box.caption)) + scale(13 + 4) + 1 > scale(box.width)) return false;
  }
  for (const char* name : {"Button1", "bnNext"}) {
    const auto& button = Row(name);
    if (width(std::string(button.caption)) + scale(8) > scale(button.width)) return false;
  }
  return true;
}

}  // namespace

win32::UniqueFont MakeFormFont(int dpi, const std::vector<std::string>& intro,
                               const std::vector<std::string>& closing) {
  const int design = win32::ScaleForDpi(-wizard::kFormLayout.fontHeight, dpi);
  const int smallest = win32::ScaleForDpi(8, dpi);
  for (int height = design;; --height) {
    win32::UniqueFont font = CreateFormFont(height);
    if (height <= smallest || TextsFit(font.get(), dpi, intro, closing)) return font;
  }
}

}  // namespace app
