#pragma once
// The form's font: the layout's face and size where every fixed text then
// fits its control, else the largest size of that face at which all do.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/handles.h"

namespace app {

// `intro` and `closing`: the memo's lines on pages 1 and 4.
win32::UniqueFont MakeFormFont(int dpi, const std::vector<std::string>& intro,
                               const std::vector<std::string>& closing);

}  // namespace app
