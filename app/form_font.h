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
  win32::UniqueFont font;
  std::wstring face;  // as the system chose it, which may differ from the one asked for
  int height = 0;     // character height in pixels
};

// `intro` and `closing`: the memo's lines on pages 1 and 4, which may wrap
// where the layout's face does not keep them whole (the memo scrolls).
FormFont MakeFormFont(int dpi, const std::vector<std::string>& intro,
                      const std::vector<std::string>& closing);

// The smallest character height the form's font takes, at 96 dpi.
inline constexpr int kReadableFontHeight = 10;

}  // namespace app
