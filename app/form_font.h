#pragma once
// The form's font: the layout's face and size where every fixed text then
// fits its control; else the system's message face; shrunk only as a last
// resort, and never below a readable size.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/handles.h"

namespace app {

struct FormFont {
  platform::win32::UniqueFont font;
  std::wstring face;  // as the system chose it, which may differ from the one asked for
  int height = 0;     // character height in pixels
};

// `intro` and `closing`: the memo's lines on pages 1 and 4, which may wrap
// where the layout's face does not keep them whole (the memo scrolls).
FormFont MakeFormFont(int dpi, const std::vector<std::string>& intro,
                      const std::vector<std::string>& closing);

// The smallest character height the form's font takes, at 96 dpi.
inline constexpr int kReadableFontHeight = 10;

// The form's property that holds its font's pixel height.
inline constexpr const wchar_t* kFontHeightProperty = L"OstvaneFontHeight";
// The form's property that holds a global atom naming its font's face.
inline constexpr const wchar_t* kFontFaceProperty = L"OstvaneFontFace";

// The form's font as properties of its window, for whoever checks from
// outside that the texts fit: a font handle does not cross processes.
class FontProperties {
 public:
  void Publish(HWND form, const FormFont& font);
  // Before the window is gone (WM_NCDESTROY).
  void Remove(HWND form);

 private:
  platform::win32::UniqueGlobalAtom face_;
};

}  // namespace app
